#pragma once

#include <cstdint>

#include <wx/datetime.h>

// The clocks the animation reads: a monotonic one that measures the frame interval, and the local
// time that names a start's frame folder and fills the caption's date and time. Replaceable, so that
// tests step time by hand instead of waiting for it.
class AnimationClock {
  public:
    virtual ~AnimationClock() = default;
    // Nanoseconds of a monotonic clock.
    virtual int64_t MonotonicNanoseconds() = 0;
    // The local time, with milliseconds.
    virtual wxDateTime LocalTime() = 0;
};

// The clock in use: the system's unless a test installed another.
AnimationClock& CurrentAnimationClock();
// Installs a clock (not owned); null restores the system's. Returns the previous override or null.
AnimationClock* SetAnimationClock(AnimationClock* clock);
