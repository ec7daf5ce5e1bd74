#pragma once
// For a test thread that waits until another thread has reached a point (a waiter count on the
// clock, a counter, a flag): yields until the condition holds. The bound is generous and in
// real time only so that a thread that never gets there fails the test instead of hanging it;
// nothing is paced or timed by it.

#include <cstdint>
#include <thread>

#include "platform/base/Clock.h"

constexpr uint64_t kYieldUntilBoundMs = 60000;

template <typename Condition>
bool YieldUntil(Condition condition, uint64_t boundMs = kYieldUntilBoundMs) {
    const uint64_t start = platform::GetRealClock().NowMs();
    while (!condition()) {
        if (platform::GetRealClock().NowMs() - start > boundMs) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Until `count` threads wait on the clock; false (a failure, not a hang) when they never do.
[[nodiscard]] inline bool WaitForWaiters(platform::VirtualClock& clock, int count) {
    return YieldUntil([&] { return clock.WaiterCount() >= count; });
}

// One millisecond for a single thread waiting on the clock: advanced once it waits, and over
// once it has woken and waits again, so the clock never runs ahead of the thread. False when
// the thread never gets there.
[[nodiscard]] inline bool StepWithThread(platform::VirtualClock& clock) {
    if (!WaitForWaiters(clock, 1)) {
        return false;
    }
    const uint64_t begun = clock.WaitsBegun();
    clock.Advance(1);
    return YieldUntil([&] { return clock.WaitsBegun() != begun; });
}
