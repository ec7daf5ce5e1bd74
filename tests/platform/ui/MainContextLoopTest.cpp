/*
 * Checks that a modal loop started inside a message handler still serves the whole GLib main
 * context, and that a quit passes through it. A posted kOpenModal makes the main window show a
 * box, which nests a second loop in the first. The first test's idle handler acts as the script:
 * it starts a timer, a post, an idle source and a worker's send, waits for all of them and then
 * closes the box. The flags are shared by reference between the window's handler and the idle
 * handler, both on the main thread; the worker writes just an atomic.
 */
#include <atomic>
#include <thread>

#include "UiFixture.h"
#include "platform/ui/MessageQueue.h"

// After the toolkit's headers: GLib's TRUE and FALSE are macros.
#include <glib.h>

namespace platform::ui::test {
namespace {

constexpr UINT kOpenModal = WM_USER + 5;
constexpr UINT kFromWorker = WM_USER + 7;
constexpr UINT kPosted = WM_USER + 8;

class MainContextLoopTest : public UiFixture {
protected:
    // The queue is a singleton and the idle handler refers to locals of the test body, so it must
    // not stay installed after the test.
    void TearDown() override { MessageQueue::Instance().SetIdleHandler(nullptr); }
};

// The modal box is opened from a posted message, so its loop runs inside a dispatch of the
// queue's own GLib source: the source must serve the nested loop too.
TEST_F(MainContextLoopTest, AModalLoopServesPostsTimersSendsAndOtherSourcesOfTheMainContext) {
    OpenWindow();
    const HWND main = *window_;
    TestWindow* modal = nullptr;
    bool sendHandled = false;
    bool postHandled = false;
    UINT modalResult = 0;
    window_->onCustomMessage = [&](UINT msg, WPARAM, LPARAM, BOOL& handled) -> LRESULT {
        handled = TRUE;
        if (msg == kFromWorker) {
            // The flag records that the box was open when the send arrived; a send served after
            // the modal loop would leave it false.
            sendHandled = modal != nullptr;
            return 42;
        }
        if (msg == kPosted) {
            postHandled = modal != nullptr;
            return 0;
        }
        if (msg != kOpenModal) {
            handled = FALSE;
            return 0;
        }
        // The box lives on this stack frame. ShowModal blocks until it is closed, so the pointer
        // is valid for the idle handler meanwhile and is cleared right after.
        TestWindow box(L"XML_TEST_MODAL");
        box.Create(main, L"msgwnd", WS_POPUP, 0);
        modal = &box;
        modalResult = box.ShowModal();
        modal = nullptr;
        return 0;
    };

    bool otherSourceRan = false;
    std::atomic<LRESULT> sendResult{0};
    std::thread worker;
    bool started = false;
    const uint64_t handledBefore = MessageQueue::Instance().HandledBySource();
    // Returning true tells the loop that something was done and it should look again; false lets
    // it wait for the next event.
    MessageQueue::Instance().SetIdleHandler([&]() -> bool {
        if (!modal) {
            return false;
        }
        // Everything is started once, and not before the box is open, so that the nested loop is
        // the one that has to serve it.
        if (!started) {
            started = true;
            window_->windowTimerTicks.clear();
            SetTimer(main, 12, 50);
            PostMessage(main, kPosted, 0, 0);
            g_idle_add(
                [](gpointer flag) -> gboolean {
                    *static_cast<bool*>(flag) = true;
                    return G_SOURCE_REMOVE;
                },
                &otherSourceRan);
            worker = std::thread([&] { sendResult = SendMessage(main, kFromWorker, 0, 0); });
            return true;
        }
        // Time moves by the test's clock: one step of 50 makes the 50 ms timer due without real
        // waiting.
        if (window_->windowTimerTicks.empty()) {
            clock_.Advance(50);
            return true;
        }
        if (sendHandled && postHandled && otherSourceRan) {
            modal->Close(7);
            return true;
        }
        // The worker's send wakes the loop through the eventfd.
        return false;
    });
    PostMessage(main, kOpenModal, 0, 0);
    // The wait ends on a non-zero result, which is why the box is closed with 7 and not with 0.
    EXPECT_TRUE(MessageQueue::Instance().RunUntil([&] { return modalResult != 0; }));
    worker.join();
    KillTimer(main, 12);

    EXPECT_EQ(modalResult, 7u);
    EXPECT_TRUE(sendHandled);
    EXPECT_EQ(sendResult.load(), 42);
    EXPECT_TRUE(postHandled);
    EXPECT_TRUE(otherSourceRan);
    EXPECT_FALSE(window_->windowTimerTicks.empty());
    EXPECT_GT(MessageQueue::Instance().HandledBySource(), handledBefore + 4);
}

TEST_F(MainContextLoopTest, AQuitInsideTheModalLoopEndsItAndTheLoopOutside) {
    OpenWindow();
    const HWND main = *window_;
    bool modalEnded = false;
    window_->onCustomMessage = [&](UINT msg, WPARAM, LPARAM, BOOL& handled) -> LRESULT {
        if (msg != kOpenModal) {
            return 0;
        }
        handled = TRUE;
        TestWindow box(L"XML_TEST_MODAL");
        box.Create(main, L"msgwnd", WS_POPUP, 0);
        // The quit is posted before the modal loop starts. ShowModal must return because of it and
        // still leave it for the outer Run, which ends with the code 3.
        PostQuitMessage(3);
        box.ShowModal();
        modalEnded = true;
        return 0;
    };
    PostMessage(main, kOpenModal, 0, 0);
    EXPECT_EQ(MessageQueue::Instance().Run(), 3);
    EXPECT_TRUE(modalEnded);
}

}  // namespace
}  // namespace platform::ui::test
