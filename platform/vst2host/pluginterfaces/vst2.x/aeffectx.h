// VST2 interface for the test hosts only; see aeffect.h beside this file.
#pragma once
#include "aeffect.h"
