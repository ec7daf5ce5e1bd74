#pragma once
// Runs the window timers of the UI thread (the test's thread) for a stretch of virtual time,
// timer by timer: the clock moves to the next timer that is due (or to the end), then `pump`
// handles what became ready. Device traffic on the UI thread may move the clock on further, as
// real traffic takes time.

#include <algorithm>
#include <cstdint>

#include "platform/ui/MessageQueue.h"

template <typename Clock, typename Pump>
void RunWindowTimers(Clock& clock, uint64_t ms, Pump pump) {
    pump();
    const uint64_t end = clock.NowMs() + ms;
    while (clock.NowMs() < end) {
        const int64_t next = platform::ui::MessageQueue::Instance().MsUntilNextTimer();
        const uint64_t left = end - clock.NowMs();
        clock.Advance(next < 0 || static_cast<uint64_t>(next) > left
                          ? left
                          : std::max<uint64_t>(static_cast<uint64_t>(next), 1));
        pump();
    }
}
