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
