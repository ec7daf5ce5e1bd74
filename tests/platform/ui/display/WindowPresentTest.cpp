// How a window's frames and places reach the screen of a private X server: the first frame of a
// window just shown is drawn before the message queue goes on, and a window moved while hidden
// shows where it was moved to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayOnXvfb.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowImplBase.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/display/GtkWindowHost.h"
#include "platform/ui/testing/UiTestDriver.h"

namespace platform::ui::test {
namespace {

constexpr const wchar_t* kTitle = L"window present test";

// A plain window of one colour that notes, after each of its paints, where the message queue's
// source stands among the main context's sources.
class PaintedWindow final : public WindowImplBase {
public:
    explicit PaintedWindow(const wchar_t* colour = L"#FF3366CC") : colour_(colour) {}
    std::vector<int> priorityAfterPaint;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = WindowImplBase::HandleMessage(msg, wParam, lParam);
        if (msg == WM_PAINT) {
            priorityAfterPaint.push_back(MessageQueue::Instance().SourcePriority());
        }
        return result;
    }

protected:
    std::wstring GetWindowClassName() const override { return L"WindowPresentTest"; }
    std::wstring GetSkinFile() override {
        return std::wstring(LR"(<Window size="300,200"><VerticalLayout bkcolor=")") + colour_ +
               LR"("/></Window>)";
    }

private:
    const wchar_t* colour_;
};

class WindowPresentTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        server_ = DisplayOnXvfb(&whyNot);
        if (!server_) {
            GTEST_SKIP() << whyNot;
        }
        UiTestDriver::UseSkinFolder(ONDREL_TEST_DATA_DIR L"/ui/skin");
    }
    void TearDown() override {
        if (owned_.GetHWND()) {
            DestroyWindow(owned_);
        }
        if (window_.GetHWND()) {
            DestroyWindow(window_);
        }
        MessageQueue::Instance().PumpPending();
    }

    bool ShownAt(int x, int y) {
        return PumpUntil(*server_, [&] {
            int atX = 0, atY = 0, width = 0, height = 0;
            return server_->Geometry(NativeWindowId(window_), &atX, &atY, &width, &height) &&
                   atX == x && atY == y && width == 300;
        });
    }
    // The server no longer shows a window of our title.
    bool Unmapped() {
        return PumpUntil(*server_, [&] {
            return !server_->XDoTool({"search", "--onlyvisible", "--name", "window present test"});
        });
    }

    XSession* server_ = nullptr;
    PaintedWindow window_;
    PaintedWindow owned_{L"#FFCC3333"};
};

// The first frame of a window just shown is drawn before the queue goes on (at start the next
// message is another device to attach, a page to build); later frames keep the display's pace.
TEST_F(WindowPresentTest, AShownWindowsFirstFrameKeepsTheQueueBehindTheRedrawUntilItIsOnTheScreen) {
    window_.Create(nullptr, kTitle, WS_POPUP, 0, RECT{60, 60, 360, 260});
    ASSERT_NE(window_.GetHWND(), nullptr);
    GtkWindowHost* host = GetGtkWindowHost();
    ASSERT_NE(host, nullptr);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        window_.priorityAfterPaint.clear();
        window_.ShowWindow(true);
        ASSERT_TRUE(ShownAt(60, 60));
        ASSERT_TRUE(PumpUntil(*server_, [&] {
            return !window_.priorityAfterPaint.empty() && host->FramesOnScreen(window_.GetHWND());
        }));
        EXPECT_GT(window_.priorityAfterPaint.front(), 0)
            << "the first frame let the queue go on before it was drawn";
        EXPECT_TRUE(PumpUntil(*server_, [] { return MessageQueue::Instance().SourcePriority() == 0; }))
            << "once the frame is on the screen the queue stands where it always does";

        window_.priorityAfterPaint.clear();
        InvalidateRect(window_.GetHWND(), nullptr, false);
        ASSERT_TRUE(PumpUntil(*server_, [&] { return !window_.priorityAfterPaint.empty(); }));
        EXPECT_EQ(window_.priorityAfterPaint.front(), 0) << "a repaint of a shown window";
        window_.ShowWindow(false);
        ASSERT_TRUE(Unmapped());
    }
}

TEST_F(WindowPresentTest, AHiddenWindowShowsAgainWhereItWasMovedMeanwhile) {
    window_.Create(nullptr, kTitle, WS_POPUP, 0, RECT{40, 50, 340, 250});
    ASSERT_NE(window_.GetHWND(), nullptr);
    // Shown and hidden at once: the server's notice of the first showing comes to the display
    // while the window is hidden, as it does when the program hides its window at start.
    window_.ShowWindow(true);
    window_.ShowWindow(false);
    ASSERT_TRUE(Unmapped());
    MessageQueue::Instance().PumpPending();

    const struct {
        int x, y;
    } places[] = {{400, 300}, {120, 90}};
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        SetWindowPos(window_.GetHWND(), nullptr, place.x, place.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        window_.ShowWindow(true);
        EXPECT_TRUE(ShownAt(place.x, place.y));
        window_.ShowWindow(false);
        ASSERT_TRUE(Unmapped());
    }
}

// A window's own pop-up (the settings window is one of the main window's) stays above it when the
// window is shown or raised again, as the main window is at every device that arrives.
TEST_F(WindowPresentTest, AWindowsOwnPopupStaysAboveItWhenTheWindowIsRaised) {
    window_.Create(nullptr, kTitle, WS_POPUP, 0, RECT{60, 60, 360, 260});
    ASSERT_NE(window_.GetHWND(), nullptr);
    window_.ShowWindow(true);
    ASSERT_TRUE(ShownAt(60, 60));
    owned_.Create(window_.GetHWND(), L"owned pop-up", WS_POPUP, WS_EX_TOOLWINDOW,
                  RECT{100, 100, 400, 300});
    ASSERT_NE(owned_.GetHWND(), nullptr);
    owned_.ShowWindow(true, false);
    GtkWindowHost* host = GetGtkWindowHost();
    ASSERT_NE(host, nullptr);
    auto popupOnTop = [&] {
        return host->FramesOnScreen(owned_.GetHWND()) && host->FramesOnScreen(window_.GetHWND()) &&
               (server_->Pixel(150, 150) & 0xFFFFFF) == 0xCC3333;
    };
    ASSERT_TRUE(PumpUntil(*server_, popupOnTop)) << "the pop-up never showed";

    for (int raise = 0; raise < 2; ++raise) {
        SCOPED_TRACE("raise " + std::to_string(raise));
        ShowWindow(window_.GetHWND(), SW_RESTORE);
        InvalidateRect(window_.GetHWND(), nullptr, false);
        EXPECT_TRUE(PumpUntil(*server_, popupOnTop)) << "the owner was raised over its pop-up";
        EXPECT_EQ(server_->Pixel(80, 80) & 0xFFFFFF, 0x3366CCu) << "the owner shows around it";
    }
}

}  // namespace
}  // namespace platform::ui::test
