/*
 * Serves the animation's time from one replaceable pointer, which SetAnimationClock swaps and
 * CurrentAnimationClock reads on each call, with the system clock as fallback while it is null.
 */
#include "views/AnimationClock.h"

#include <chrono>

namespace {

class SystemAnimationClock : public AnimationClock {
  public:
    int64_t MonotonicNanoseconds() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    wxDateTime LocalTime() override { return wxDateTime::UNow(); }
};

// Returned by reference, so the setter writes the very pointer the getter reads.
AnimationClock*& Override() {
    static AnimationClock* clock = nullptr;
    return clock;
}

}  // namespace

AnimationClock& CurrentAnimationClock() {
    static SystemAnimationClock system;
    return Override() ? *Override() : system;
}

AnimationClock* SetAnimationClock(AnimationClock* clock) {
    AnimationClock* previous = Override();
    Override() = clock;
    return previous;
}
