#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Clock.h"
#include "platform/base/WorkerThread.h"

using namespace platform;

TEST(WorkerThread, BlockedWorkerEndsWithinItsBoundWhenStopped) {
    WorkerThread worker("blocked");
    Event neverSet;
    ASSERT_TRUE(worker.Start([&](Event& stop) { WaitForAnyEvent({&stop, &neverSet}, kInfinite); }));
    EXPECT_TRUE(worker.IsRunning());
    // True means the worker ended within the bound: only its stop event could end it.
    EXPECT_TRUE(worker.Stop(10'000));
    EXPECT_FALSE(worker.IsRunning());
}

TEST(WorkerThread, AWorkerThatIgnoresItsStopMissesTheBoundAndIsLeftRunning) {
    // The worker holds its event itself: the detached thread may outlive this test.
    auto release = std::make_shared<Event>();
    WorkerThread worker("stubborn");
    ASSERT_TRUE(worker.Start([release](Event&) { release->Wait(kInfinite); }));
    EXPECT_FALSE(worker.Stop(20));
    EXPECT_FALSE(worker.IsRunning());  // a fresh run can start; the old thread is detached
    release->Set();
}

TEST(WorkerThread, SleepWithStopEventReturnsEarlyOnStop) {
    WorkerThread worker("sleeper");
    bool stopped = false;
    ASSERT_TRUE(worker.Start([&](Event& stop) { stopped = SleepMs(60'000, &stop); }));
    EXPECT_TRUE(worker.Stop(1000));
    EXPECT_TRUE(stopped);
}
