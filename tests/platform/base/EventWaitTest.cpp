/*
 * Checks how events are consumed, which one a wait on several reports, and how timeouts and tick
 * counts follow the clock. A virtual clock replaces real time where a deadline matters, so the
 * test decides when it passes.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Event.h"

using namespace platform;

TEST(EventWait, AutoResetIsConsumedByOneWaitManualStaysSet) {
    Event autoEvent(Event::Reset::Auto, true);
    Event manual(Event::Reset::Manual, true);
    EXPECT_EQ(WaitForAnyEvent({&autoEvent}, 0), 0);
    EXPECT_EQ(WaitForAnyEvent({&autoEvent}, 0), -1);
    EXPECT_EQ(WaitForAnyEvent({&manual}, 0), 0);
    EXPECT_EQ(WaitForAnyEvent({&manual}, 0), 0);
    manual.ResetEvent();
    EXPECT_EQ(WaitForAnyEvent({&manual}, 0), -1);
}

TEST(EventWait, WaitOnSeveralGivesTheLowestSetIndex) {
    Event a, b, c;
    c.Set();
    b.Set();
    EXPECT_EQ(WaitForAnyEvent({&a, &b, &c}, 0), 1);
}

TEST(EventWait, TimedWaitEndsOnlyWhenVirtualTimePassesItsDeadline) {
    VirtualClock clock(1000);
    ScopedClockOverride installed(clock);
    Event never;
    int result = 99;
    std::thread waiter([&] { result = WaitForAnyEvent({&never}, 50); });
    // The waiter must be registered before time moves. If the clock advanced first, the deadline
    // would be counted from the later time and the join could hang.
    while (clock.WaiterCount() == 0) {
        std::this_thread::yield();
    }
    clock.Advance(49);
    EXPECT_EQ(clock.WaiterCount(), 1);  // still waiting one millisecond short
    clock.Advance(1);
    waiter.join();
    EXPECT_EQ(result, -1);
}

TEST(EventWait, SetFromAnotherThreadWakesAnInfiniteWait) {
    Event event(Event::Reset::Auto);
    std::thread setter([&] { event.Set(); });
    EXPECT_EQ(event.Wait(kInfinite), WaitResult::Signaled);
    setter.join();
}

TEST(Clock, TickCountWrapsAndUnsignedDifferencesStillMeasure) {
    // 0xFFFFFFF0 + 0x20 leaves 0x10 in 32 bits, and 0x10 - 0xFFFFFFF0 wraps back to 0x20.
    VirtualClock clock(0xFFFFFFF0ull);
    const uint32_t before = clock.GetTickCount();
    clock.Advance(0x20);
    EXPECT_LT(clock.GetTickCount(), before);
    EXPECT_EQ(clock.GetTickCount() - before, 0x20u);
}
