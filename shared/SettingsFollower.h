#pragma once

#include "BiquadFilter.h"
#include "RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace zdk
{
/** Counts the changes of the process-wide settings from which each instance
    derives values of its own: values that depend on its sample rate, or that live
    in its own filters. It is raised (release) after the new setting is stored, so
    an instance that reads it (acquire) and then the settings derives from settings
    at least that new. Raised only by a real change: every derive costs the
    instance something (a filter design restarts its anti-denormal offset), and
    loads and controls store unchanged values all the time. */
class SettingsGeneration
{
public:
    void raise() noexcept { count.fetch_add (1, std::memory_order_release); }

    /** Stores a working value that instances derive from, raising the count when
        the value changed. Returns whether it did. */
    template <typename T>
    bool store (RelaxedAtomic<T>& field, T value) noexcept
    {
        if (field.exchange (value) == value)
            return false;

        raise();
        return true;
    }

    std::uint32_t current() const noexcept { return count.load (std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> count { 0 };
};

/** Which generation of the settings one instance's own values were derived from,
    the rate it derives them at, and when they are derived again. Every operation
    runs where no block of the instance can run: on the audio thread at the start
    of a block, or under its callback lock (prepare, or a try that got it), or
    while it is constructed. */
class SettingsFollower
{
public:
    /** The rate the instance was prepared with, not limited; the construction
        rate until then. */
    double getRate() const noexcept { return rate; }

    /** Prepare: derives now, at the rate the instance was prepared with. */
    template <typename Derive>
    void deriveAt (double sampleRate, const SettingsGeneration& settings, Derive&& deriveValues) noexcept
    {
        rate = sampleRate;
        derive (settings, deriveValues);
    }

    /** Derives now. The generation is read first: a change made while derive runs
        shows as a newer generation at the next follow. */
    template <typename Derive>
    void derive (const SettingsGeneration& settings, Derive&& deriveValues) noexcept
    {
        const auto newest = settings.current();
        deriveValues();
        seen = newest;
    }

    /** At the start of every block: derives again only when the settings changed
        since the last derive, anywhere in the process. */
    template <typename Derive>
    void follow (const SettingsGeneration& settings, Derive&& deriveValues) noexcept
    {
        if (settings.current() != seen)
            derive (settings, deriveValues);
    }

    /** The instance through which a setting was changed follows at once when no
        block runs; otherwise its next block does. Never waits for the audio
        thread. */
    template <typename Derive>
    void followNowIfIdle (const SettingsGeneration& settings, const juce::CriticalSection& callbackLock,
                          Derive&& deriveValues) noexcept
    {
        const juce::ScopedTryLock lock (callbackLock);

        if (lock.isLocked())
            follow (settings, deriveValues);
    }

private:
    double rate = constructionRate;
    std::uint32_t seen = 0;
};
} // namespace zdk
