/*
 * Runs modal boxes from the main window's message handler and checks their results, the owner's
 * state, timers and quits. A kOpenModal message opens a box on the handler's stack and returns
 * what ShowModal gave, so a sender gets the close result as its LRESULT. While the box is open,
 * the queue's idle handler plays the user: it sees the box through modal_, moves the clock and
 * closes it. The last tests cover a window that deletes itself and the centring arithmetic.
 */
#include <atomic>
#include <thread>

#include "UiFixture.h"
#include "platform/ui/MessageQueue.h"

namespace platform::ui::test {
namespace {

constexpr UINT kOpenModal = WM_USER + 5;

class ModalLoopTest : public UiFixture {
protected:
    void SetUp() override {
        OpenWindow();
        window_->TakeNotes();
    }
    // The idle handlers capture locals of the test bodies by reference, and the queue lives on
    // after the test.
    void TearDown() override { MessageQueue::Instance().SetIdleHandler(nullptr); }

    // The main window opens a modal box when it gets kOpenModal and returns its result.
    void OpenModalOnRequest() {
        window_->onCustomMessage = [this](UINT msg, WPARAM, LPARAM, BOOL& handled) -> LRESULT {
            if (msg != kOpenModal) {
                return 0;
            }
            handled = TRUE;
            TestWindow box(L"XML_TEST_MODAL");
            box.Create(*window_, L"msgwnd", WS_POPUP, 0);
            // Centring and the modal_ pointer are done before ShowModal, since that call does not
            // return until the box is closed.
            box.CenterWindow();
            modal_ = &box;
            const UINT result = box.ShowModal();
            modal_ = nullptr;
            return static_cast<LRESULT>(result);
        };
    }

    // Not null just while ShowModal runs; the idle handlers use it to tell the nested loop from
    // the outer one.
    TestWindow* modal_ = nullptr;
    // Starts as true, so the check for a disabled owner fails if the idle handler never looked.
    bool ownerEnabledDuringModal_ = true;
};

// The worker's send is served on the main thread, whose modal loop must go on delivering the main
// window's 100 ms timer. After three ticks the box closes with 5, and the worker receives 5.
TEST_F(ModalLoopTest, ModalInsideASendFromAWorkerKeepsTheMainTimersAndReturnsTheCloseResult) {
    OpenModalOnRequest();
    SetTimer(*window_, 11, 100);
    size_t ticksInModal = 0;
    // While the box is open, time passes timer by timer; after three ticks of the main
    // window's timer the box is closed with 5.
    MessageQueue::Instance().SetIdleHandler([&]() -> bool {
        if (!modal_) {
            return false;
        }
        ownerEnabledDuringModal_ = IsWindowEnabled(*window_);
        if (ticksInModal >= 3) {
            modal_->Close(5);
            return true;
        }
        const size_t before = window_->windowTimerTicks.size();
        // The step is at least 1, so the clock moves on even when no positive wait is reported.
        clock_.Advance(static_cast<uint64_t>(
            std::max<int64_t>(1, MessageQueue::Instance().MsUntilNextTimer())));
        // The ticks are dispatched here, between the two readings of the vector's size, so the
        // difference is what this step produced.
        MessageQueue::Instance().PumpPending();
        ticksInModal += window_->windowTimerTicks.size() - before;
        return true;
    });
    std::atomic<LRESULT> result{-1};
    std::atomic<bool> done{false};
    const HWND main = *window_;
    std::thread worker([&] {
        result = SendMessage(main, kOpenModal, 0, 0);
        done = true;
        // The empty message wakes the outer loop after done is set, so that it tests its condition
        // again.
        PostMessage(main, WM_NULL, 0, 0);
    });
    EXPECT_TRUE(MessageQueue::Instance().RunUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 5);
    EXPECT_EQ(ticksInModal, 3u);
    EXPECT_FALSE(ownerEnabledDuringModal_);
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(ModalLoopTest, CloseWithoutAResultAndTheCloseButtonGiveZero) {
    OpenModalOnRequest();
    int step = 0;
    MessageQueue::Instance().SetIdleHandler([&]() -> bool {
        if (!modal_) {
            return false;
        }
        ++step;
        if (step == 1) {
            // The box's "closebtn" closes with 0 (the window base's frame buttons).
            return driver_.Click(modal_->GetPaintManager().FindControl(L"closebtn"));
        }
        return false;
    });
    // The send comes from the window's own thread, so the handler and its modal loop run inside
    // this call and the result is ready when it returns.
    EXPECT_EQ(SendMessage(*window_, kOpenModal, 0, 0), 0);
    step = 0;
    MessageQueue::Instance().SetIdleHandler([&]() -> bool {
        // The counter makes the close go out once; later idle calls let the loop wait for it to be
        // handled.
        if (modal_ && step++ == 0) {
            return PostMessage(*modal_, WM_SYSCOMMAND, SC_CLOSE, 0);  // the system menu's close
        }
        return false;
    });
    EXPECT_EQ(SendMessage(*window_, kOpenModal, 0, 0), 0);
}

TEST_F(ModalLoopTest, QuitInsideTheModalLoopEndsTheOuterLoopToo) {
    OpenModalOnRequest();
    bool quitPosted = false;
    bool modalReturned = false;
    bool quitLost = false;
    MessageQueue::Instance().SetIdleHandler([&]() -> bool {
        if (modal_ && !quitPosted) {
            quitPosted = true;
            PostQuitMessage(3);
            return true;
        }
        if (modalReturned && !quitLost) {
            // The outer loop went idle after the modal one: the quit was swallowed. End the
            // loop with another code, so the test fails instead of waiting for ever.
            quitLost = true;
            PostQuitMessage(99);
            return true;
        }
        return false;
    });
    // The old handler is copied into the capture before the assignment replaces it. Wrapping it
    // lets modalReturned become true after the modal call has come back.
    window_->onCustomMessage = [&, inner = window_->onCustomMessage](UINT msg, WPARAM w, LPARAM l,
                                                                     BOOL& handled) -> LRESULT {
        const LRESULT r = inner(msg, w, l, handled);
        modalReturned = modalReturned || msg == kOpenModal;
        return r;
    };
    PostMessage(*window_, kOpenModal, 0, 0);
    EXPECT_EQ(CPaintManagerUI::MessageLoop(), 3);
    EXPECT_TRUE(modalReturned);
    EXPECT_FALSE(quitLost);
    // The outer loop took the quit with it, so a later loop does not end at once.
    EXPECT_FALSE(MessageQueue::Instance().IsQuitPending());
}

TEST_F(ModalLoopTest, ObjectThatDeletesItselfOnItsFinalMessage) {
    struct SelfDeleting : TestWindow {
        explicit SelfDeleting(bool* deleted) : TestWindow(L"XML_TEST_MODAL"), deleted_(deleted) {}
        ~SelfDeleting() override { *deleted_ = true; }
        void OnFinalMessage(HWND hwnd) override {
            // The base runs first because nothing of the object may be used after the delete.
            TestWindow::OnFinalMessage(hwnd);
            delete this;
        }
        bool* deleted_;
    };
    bool deleted = false;
    auto* box = new SelfDeleting(&deleted);
    box->Create(*window_, L"msgwnd", WS_POPUP, 0);
    box->Close(7);
    // The close was asked for before the loop started, and 7 still has to come back although the
    // object is gone by then. From here on box dangles, so the check reads the local flag.
    EXPECT_EQ(box->ShowModal(), 7u);
    EXPECT_TRUE(deleted);
}

TEST_F(ModalLoopTest, CenteringUsesTheOwnerOrTheScreen) {
    SetScreenSize(1000, 800);
    TestWindow box(L"XML_TEST_MODAL");
    box.Create(nullptr, L"box", WS_POPUP, 0);
    box.CenterWindow();
    RECT rc;
    GetWindowRect(box, &rc);
    // The box is 200 by 100: (1000 - 200) / 2 is 400 and (800 - 100) / 2 is 350.
    EXPECT_EQ(rc, (RECT{400, 350, 600, 450}));
    SetWindowPos(*window_, nullptr, 100, 100, 0, 0, SWP_NOSIZE);
    TestWindow owned(L"XML_TEST_MODAL");
    owned.Create(*window_, L"owned", WS_POPUP, 0);
    owned.CenterWindow();
    GetWindowRect(owned, &rc);
    // The owner covers 400 by 300 from (100, 100), so its centre is (300, 250) and the box starts
    // at (200, 200).
    EXPECT_EQ(rc, (RECT{200, 200, 400, 300}));
    SetScreenSize(1920, 1080);
}

}  // namespace
}  // namespace platform::ui::test
