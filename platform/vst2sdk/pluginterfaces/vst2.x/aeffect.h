// Forwards to Debian's free VST2 interface headers (package fst-dev).
#pragma once
#include <pluginterfaces/fst/aeffect.h>
