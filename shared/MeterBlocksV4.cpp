// The block functions compiled for x86-64-v4 (AVX-512): thirty-two vector
// registers hold both needles' whole state. Built with -march=x86-64-v4; called
// only on processors that offer it.
#define ZDK_KERNEL_LEVEL x86_64_v4
#include "MeterBlocksLevel.h"
