#include <gtest/gtest.h>

#include <chrono>

#include "platform/base/Clock.h"
#include "platform/base/WorkerThread.h"

using namespace platform;

TEST(WorkerThread, BlockedWorkerEndsWithinItsBoundWhenStopped) {
    WorkerThread worker("blocked");
    Event neverSet;
    ASSERT_TRUE(worker.Start([&](Event& stop) { WaitForAnyEvent({&stop, &neverSet}, kInfinite); }));
    EXPECT_TRUE(worker.IsRunning());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(worker.Stop(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(worker.IsRunning());
}

TEST(WorkerThread, AWorkerThatIgnoresItsStopMissesTheBoundAndIsLeftRunning) {
    Event release;
    WorkerThread worker("stubborn");
    ASSERT_TRUE(worker.Start([&release](Event&) { release.Wait(kInfinite); }));
    EXPECT_FALSE(worker.Stop(20));
    EXPECT_FALSE(worker.IsRunning());  // a fresh run can start; the old thread is detached
    release.Set();
    SleepMs(50, nullptr);  // let the detached thread finish before `release` goes out of scope
}

TEST(WorkerThread, SleepWithStopEventReturnsEarlyOnStop) {
    WorkerThread worker("sleeper");
    bool stopped = false;
    ASSERT_TRUE(worker.Start([&](Event& stop) { stopped = SleepMs(60'000, &stop); }));
    EXPECT_TRUE(worker.Stop(1000));
    EXPECT_TRUE(stopped);
}
