/*
 * Hands out one function-local static settings object, built on its first call.
 */
#include "KettaMSharedSettings.h"

ketta::SharedSettings& kettam::sharedSettings() noexcept
{
    static ketta::SharedSettings settings;
    return settings;
}
