/*
 * Runs the single-needle lane form of the PPM step over one block.
 */
#include "PpmMeterKernel.h"

namespace zdk
{
void PpmMeterKernel::advance (const double* gained, int n, const PpmBlockSettings& settings) noexcept
{
    advanceAlone<PpmLanes> (*this, gained, n, settings);
}
} // namespace zdk
