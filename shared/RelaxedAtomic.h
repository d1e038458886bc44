#pragma once

#include <atomic>

namespace zdk
{
/** A value shared between the message thread, the host's threads and the audio
    thread without a lock. Every access is a relaxed atomic load or store: each
    value is read whole, and a change reaches the other threads at their next
    read, which is all a meter setting needs (no ordering between values). */
template <typename T>
class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic (T initial = T()) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.get()) {}

    RelaxedAtomic& operator= (T newValue) noexcept { set (newValue); return *this; }
    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept { set (other.get()); return *this; }

    T get() const noexcept { return value.load (std::memory_order_relaxed); }
    void set (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }
    /** Stores newValue and returns the value it replaced, as one step. */
    T exchange (T newValue) noexcept { return value.exchange (newValue, std::memory_order_relaxed); }
    operator T() const noexcept { return get(); }

private:
    std::atomic<T> value;
    static_assert (std::atomic<T>::is_always_lock_free, "shared meter values must be lock-free");
};
} // namespace zdk
