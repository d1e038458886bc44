/*
 * Keeps this edition's one settings set, created on first use, and reads it by this edition's
 * setting index.
 */
#include "OrloMSharedSettings.h"

namespace orlom
{
orlo::SharedSettings& sharedSettings() noexcept
{
    static orlo::SharedSettings settings;
    return settings;
}

float getSharedSetting (int settingIndex) noexcept
{
    return orlo::storedSetting (sharedSettings(), layout.wholeSetIndex (settingIndex));
}
} // namespace orlom
