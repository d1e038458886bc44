// The block functions compiled for x86-64-v3 (AVX2): one-instruction selects and
// three-operand forms. Built with -march=x86-64-v3; called only on processors
// that offer it.
#define ZDK_KERNEL_LEVEL x86_64_v3
#include "MeterBlocksLevel.h"
