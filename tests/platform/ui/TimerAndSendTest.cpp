/*
 * The tests check timers and messages between threads against a virtual clock, with the test's own
 * thread acting as the UI thread. driver_.Advance moves that clock and runs the loop as timers
 * fall due, while clock_.Advance moves the time alone. Messages from worker threads are handled
 * when this thread runs its loop, so the order of join, Pump and RunUntil decides whether a test
 * can finish. Handlers are installed through onCustomMessage and note what arrived and on which
 * thread.
 */
#include <atomic>
#include <thread>

#include "UiFixture.h"
#include "platform/base/WorkerThread.h"
#include "platform/ui/MessageQueue.h"

namespace platform::ui::test {
namespace {

class TimerAndSendTest : public UiFixture {
protected:
    void SetUp() override {
        OpenWindow();
        window_->TakeNotes();
    }
    // Counts the WM_TIMER messages that reached the window's own handler, whatever their timer id.
    size_t Ticks() const { return window_->windowTimerTicks.size(); }
};

TEST_F(TimerAndSendTest, WindowTimerIsPeriodicUntilKilled) {
    ASSERT_EQ(SetTimer(*window_, 7, 100), 7u);
    // The timer falls due at 100, 200 and 300, which gives three ticks. The remaining 50 ms are
    // not enough for a fourth.
    driver_.Advance(350);
    EXPECT_EQ(window_->windowTimerTicks, (std::vector<WPARAM>{7, 7, 7}));
    ASSERT_TRUE(KillTimer(*window_, 7));
    driver_.Advance(1000);
    EXPECT_EQ(Ticks(), 3u);
    // A second kill finds no such timer and reports false.
    EXPECT_FALSE(KillTimer(*window_, 7));
}

TEST_F(TimerAndSendTest, ArmingAgainReplacesThePeriodAndRestarts) {
    SetTimer(*window_, 1, 100);
    driver_.Advance(50);
    // The same id is armed again at 50 with a period of 300, so the next tick is due at 350. The
    // first period would have fired at 100, within the 299 ms that must stay quiet.
    SetTimer(*window_, 1, 300);
    driver_.Advance(299);
    EXPECT_EQ(Ticks(), 0u);
    driver_.Advance(1);
    EXPECT_EQ(Ticks(), 1u);
    driver_.Advance(300);
    EXPECT_EQ(Ticks(), 2u);
}

TEST_F(TimerAndSendTest, LateTimerFiresOnceAndRunsFromNow) {
    SetTimer(*window_, 2, 100);
    clock_.Advance(1000);  // ten periods pass without the loop running
    driver_.Pump();
    // Missed periods are not made up for. The tick comes at 1000 and the next is due one full
    // period later, at 1100, which the steps of 99 and 1 pin down.
    EXPECT_EQ(Ticks(), 1u);
    driver_.Pump();
    EXPECT_EQ(Ticks(), 1u);
    driver_.Advance(99);
    EXPECT_EQ(Ticks(), 1u);
    driver_.Advance(1);
    EXPECT_EQ(Ticks(), 2u);
}

TEST_F(TimerAndSendTest, ControlTimerArmedFromAWorkerFiresOnTheUiThread) {
    CControlUI* gauge = Find(L"gauge");
    CPaintManagerUI& pm = window_->GetPaintManager();
    // Timer notifications are left out of the notes unless this is set.
    window_->recordTimers = true;
    std::thread worker([&] { pm.SetTimer(gauge, 1002, 50); });
    // Joining first makes sure the timer is armed before the clock moves; otherwise the 49 and 1
    // ms steps could run past it.
    worker.join();
    driver_.Advance(49);
    EXPECT_TRUE(window_->TakeNotes().empty());
    driver_.Advance(1);
    EXPECT_EQ(window_->TakeNotes(), (std::vector<Recorded>{{L"timer", L"gauge", 1002, 0}}));
    EXPECT_EQ(window_->timerThreads, (std::vector<std::thread::id>{std::this_thread::get_id()}));
    // The window's own handler saw WM_TIMER first and left it to the paint manager.
    EXPECT_EQ(Ticks(), 1u);

    pm.KillTimer(gauge, 1002);
    driver_.Advance(500);
    EXPECT_TRUE(window_->TakeNotes().empty());
    // A control that goes away takes its timers with it.
    pm.SetTimer(gauge, 3, 10);
    EXPECT_TRUE(pm.HasTimer(gauge, 3));
    // The timer is still armed at this point. Going well past its 10 ms must not reach the control
    // that went with the window.
    window_.reset();
    driver_.Advance(100);
}

TEST_F(TimerAndSendTest, SendFromAWorkerRunsOnTheUiThreadAndReturnsTheResult) {
    std::thread::id handledOn;
    // Returning with handled untouched lets other messages take their normal course. For the
    // test's message the doubled wParam, 21 * 2 = 42, shows that the result travels back to the
    // sender.
    window_->onCustomMessage = [&](UINT msg, WPARAM wParam, LPARAM, BOOL& handled) -> LRESULT {
        if (msg != WM_USER + 10) {
            return 0;
        }
        handled = TRUE;
        handledOn = std::this_thread::get_id();
        return static_cast<LRESULT>(wParam * 2);
    };
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    const HWND hwnd = *window_;
    std::thread worker([&] {
        result = SendMessage(hwnd, WM_USER + 10, 21, 0);
        done = true;
        PostMessage(hwnd, WM_NULL, 0, 0);  // wakes the loop to see done
    });
    // The worker is blocked in SendMessage until this thread handles the message. Joining before
    // running the loop would leave the two threads waiting for each other.
    MessageQueue::Instance().RunUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST_F(TimerAndSendTest, SendIsAbandonedWhenTheSendersStopEventIsSet) {
    int handled = 0;
    window_->onCustomMessage = [&](UINT msg, WPARAM, LPARAM, BOOL&) -> LRESULT {
        handled += msg == WM_USER + 11 ? 1 : 0;
        return 0;
    };
    const HWND hwnd = *window_;
    {
        // A send with a long time-out waits on the virtual clock, so the test can see that
        // the sender is really blocked before it is stopped.
        WorkerThread worker("timed sender");
        std::atomic<bool> returned{false};
        // Starts at -1 so that the 0 expected later must have come from the call.
        std::atomic<LRESULT> delivered{-1};
        ASSERT_TRUE(worker.Start([&](Event& stop) {
            // Ties the sends made in this scope to the worker's stop event, so that setting the
            // event ends a wait for the UI thread.
            ScopedSendStop scope(stop);
            uintptr_t result = 77;
            delivered = SendMessageTimeout(hwnd, WM_USER + 11, 0, 0, SMTO_NORMAL, 60000, &result);
            returned = true;
        }));
        // This limit uses the real clock because the virtual one stands still here. It keeps the
        // loop from spinning for ever if the worker does not begin to wait.
        const uint64_t giveUpMs = GetRealClock().NowMs() + 5000;
        while (clock_.WaiterCount() == 0 && GetRealClock().NowMs() < giveUpMs) {
            std::this_thread::yield();
        }
        ASSERT_EQ(clock_.WaiterCount(), 1) << "the sender never waited for the UI thread";
        EXPECT_FALSE(returned.load());
        EXPECT_TRUE(worker.Stop(5000));
        EXPECT_TRUE(returned.load());
        EXPECT_EQ(delivered.load(), 0) << "an abandoned send reports that it was not handled";
    }
    {
        // Without a time-out the stop event alone ends the wait.
        WorkerThread worker("sender");
        std::atomic<bool> returned{false};
        ASSERT_TRUE(worker.Start([&](Event& stop) {
            ScopedSendStop scope(stop);
            SendMessage(hwnd, WM_USER + 11, 0, 0);
            returned = true;
        }));
        // The UI thread never takes the message; stopping the worker must still end it.
        EXPECT_TRUE(worker.Stop(5000));
        EXPECT_TRUE(returned.load());
    }
    // The loop runs for the first time since the sends were made. A message left in the queue
    // would be handled now and raise the count.
    driver_.Pump();
    EXPECT_EQ(handled, 0) << "an abandoned send is not handled later";
}

TEST_F(TimerAndSendTest, PostedMessagesArriveInOrderAndNotAfterTheWindowIsGone) {
    std::vector<WPARAM> seen;
    window_->onCustomMessage = [&](UINT msg, WPARAM wParam, LPARAM, BOOL&) -> LRESULT {
        if (msg == WM_USER + 12) {
            seen.push_back(wParam);
        }
        return 0;
    };
    const HWND hwnd = *window_;
    std::thread worker([&] {
        for (WPARAM i = 0; i < 5; ++i) {
            PostMessage(hwnd, WM_USER + 12, i, 0);
        }
    });
    // All five messages are queued before the loop runs, so the order seen is that of the queue
    // and owes nothing to timing between the threads.
    worker.join();
    driver_.Pump();
    EXPECT_EQ(seen, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
    // Queued while the window still exists and dropped when it is destroyed, so the count stays at
    // five. After that a post fails at once and a send returns 0 without waiting.
    PostMessage(hwnd, WM_USER + 12, 9, 0);
    DestroyWindow(hwnd);
    driver_.Pump();
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_FALSE(PostMessage(hwnd, WM_USER + 12, 9, 0));
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 12, 9, 0), 0);
}

}  // namespace
}  // namespace platform::ui::test
