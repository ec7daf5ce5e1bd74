// The pointer's place on the screen as the display reports it, a menu opened there by a right
// click, and what a pop-up's pointer grab lets through, on a private X server driven with
// xdotool.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DisplayOnXvfb.h"
#include "platform/ui/CMenuWnd.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/testing/UiTestDriver.h"

namespace platform::ui::test {
namespace {

// Opens a menu where the pointer is when the right button comes up, as the program's menus do.
class MenuOnRightClick final : public CWindowWnd {
public:
    std::unique_ptr<CMenuWnd> menu;
    POINT openedAt{-1, -1};
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_RBUTTONUP && !menu) {
            GetCursorPos(&openedAt);
            menu = std::make_unique<CMenuWnd>();
            if (!menu->Init(nullptr, L"menu.xml", openedAt, nullptr, nullptr,
                            eMenuAlignment_Left | eMenuAlignment_Top)) {
                menu.reset();
            }
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"PointerMenuTarget"; }
};

// A pop-up that notes the presses it gets and closes when it loses activation, as drop lists
// and menus do.
class NotingPopup final : public CWindowWnd {
public:
    std::vector<POINT> presses;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_LBUTTONDOWN) {
            presses.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        }
        if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
            Close(0);
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"NotingPopup"; }
};

// Opens the pop-up on a message (a drop list opens on the left button's press), 20 pixels right
// of and below the pointer: with no window manager the keyboard focus follows the pointer, and
// a pointer leaving the pop-up would take its activation.
class PopupOpener final : public CWindowWnd {
public:
    UINT openOn = WM_LBUTTONDOWN;
    std::unique_ptr<NotingPopup> popup;
    int presses = 0;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        presses += msg == WM_LBUTTONDOWN ? 1 : 0;
        if (msg == openOn && !popup) {
            POINT at{};
            GetCursorPos(&at);
            popup = std::make_unique<NotingPopup>();
            popup->Create(m_hWnd, L"", WS_POPUP, WS_EX_TOOLWINDOW,
                          RECT{at.x + 20, at.y + 20, at.x + 20 + kPopupWidth,
                               at.y + 20 + kPopupHeight});
            popup->ShowWindow(true, false);
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
    static constexpr int kPopupWidth = 150;
    static constexpr int kPopupHeight = 100;

protected:
    std::wstring GetWindowClassName() const override { return L"PopupOpener"; }
};

class PointerMenuTest : public ::testing::Test {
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
        if (opener_.popup && IsWindow(opener_.popup->GetHWND())) {
            DestroyWindow(opener_.popup->GetHWND());
        }
        if (opener_.GetHWND()) {
            DestroyWindow(opener_);
        }
        if (window_.menu && IsWindow(window_.menu->GetHWND())) {
            DestroyWindow(window_.menu->GetHWND());
        }
        if (window_.GetHWND()) {
            DestroyWindow(window_);
        }
        MessageQueue::Instance().PumpPending();
    }
    bool MovePointer(int x, int y) {
        return server_->XDoTool({"mousemove", std::to_string(x), std::to_string(y)});
    }
    // Waits until the display reports the pointer at (x, y).
    bool PointerReportedAt(int x, int y) {
        return PumpUntil(*server_, [&] {
            POINT pointer{-1, -1};
            return GetCursorPos(&pointer) && pointer.x == x && pointer.y == y;
        });
    }

    bool ClickAt(int x, int y) {
        return MovePointer(x, y) && PointerReportedAt(x, y) &&
               server_->XDoTool({"click", "1"});
    }
    // Shows a window over (100,100)-(500,400) of the screen.
    void ShowAt100(CWindowWnd& window) {
        window.Create(nullptr, L"pointer menu", WS_POPUP, 0, RECT{100, 100, 500, 400});
        ASSERT_NE(window.GetHWND(), nullptr);
        window.ShowWindow(true);
        ASSERT_TRUE(PumpUntil(*server_, [&] {
            int x = 0, y = 0, width = 0, height = 0;
            return server_->Geometry(NativeWindowId(window), &x, &y, &width, &height) &&
                   x == 100 && y == 100 && width == 400;
        })) << "the window never showed at its place";
    }

    XSession* server_ = nullptr;
    MenuOnRightClick window_;
    PopupOpener opener_;
};

TEST_F(PointerMenuTest, ThePointerPositionIsWhereItWasMovedOnTheScreen) {
    const std::vector<POINT> places{{5, 7}, {633, 411}, {0, 0}};
    for (const POINT& place : places) {
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        ASSERT_TRUE(MovePointer(place.x, place.y));
        EXPECT_TRUE(PointerReportedAt(place.x, place.y));
    }
}

TEST_F(PointerMenuTest, ARightClickOpensTheMenuWithItsCornerAtThePointer) {
    ShowAt100(window_);

    ASSERT_TRUE(MovePointer(257, 183));
    ASSERT_TRUE(PointerReportedAt(257, 183));
    ASSERT_TRUE(server_->XDoTool({"click", "3"}));
    std::vector<XSession::Place> popups;
    ASSERT_TRUE(PumpUntil(*server_, [&] {
        popups = server_->MappedPopups();
        return window_.menu && !popups.empty();
    })) << "no menu opened";
    EXPECT_EQ(window_.openedAt.x, 257);
    EXPECT_EQ(window_.openedAt.y, 183);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].x, 257);
    EXPECT_EQ(popups[0].y, 183);
    EXPECT_EQ(popups[0].width, 120) << "the menu layout's width";
}

// A shown pop-up holds the pointer. A press anywhere but on it closes it and reaches no window of
// ours; a press on it arrives at its own point. Both hold whether the release of the press that
// opened it came before it took the pointer (the grab's presses then come to the pop-up with
// the point where they landed in our window) or after (the display then sends presses on our
// windows to them, not to the pop-up).
TEST_F(PointerMenuTest, APopupTakesPressesOnItselfAndClosesOnAnyOther) {
    struct Case {
        const char* name;
        UINT openOn;
        POINT press;  // on the screen; the window spans (100,100)-(500,400)
        bool onPopup;
    };
    // Opened with the pointer at (150,150), the pop-up spans (170,170)-(320,270).
    const Case cases[] = {
        {"released before, pressed in our window", WM_LBUTTONUP, {450, 350}, false},
        // In our window's own points this one lies inside the pop-up's size.
        {"released before, pressed near our window's corner", WM_LBUTTONUP, {110, 110}, false},
        {"released before, pressed on the desktop", WM_LBUTTONUP, {20, 20}, false},
        {"released before, pressed on the pop-up", WM_LBUTTONUP, {175, 177}, true},
        {"released after, pressed in our window", WM_LBUTTONDOWN, {450, 350}, false},
        {"released after, pressed near our window's corner", WM_LBUTTONDOWN, {110, 110}, false},
        {"released after, pressed on the desktop", WM_LBUTTONDOWN, {20, 20}, false},
        {"released after, pressed on the pop-up", WM_LBUTTONDOWN, {175, 177}, true},
    };
    ShowAt100(opener_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (opener_.popup && IsWindow(opener_.popup->GetHWND())) {
            DestroyWindow(opener_.popup->GetHWND());
        }
        opener_.popup.reset();
        opener_.openOn = c.openOn;
        ASSERT_TRUE(MovePointer(150, 150));
        ASSERT_TRUE(PointerReportedAt(150, 150));
        ASSERT_TRUE(server_->XDoTool({"mousedown", "1"}));
        if (c.openOn == WM_LBUTTONDOWN) {
            ASSERT_TRUE(PumpUntil(*server_, [&] { return !server_->MappedPopups().empty(); }));
        }
        // The display keeps the order: this release reaches us before the next press.
        ASSERT_TRUE(server_->XDoTool({"mouseup", "1"}));
        ASSERT_TRUE(PumpUntil(*server_, [&] {
            return opener_.popup && !server_->MappedPopups().empty();
        })) << "no pop-up opened";
        const int pressesBefore = opener_.presses;

        ASSERT_TRUE(ClickAt(c.press.x, c.press.y));
        NotingPopup& popup = *opener_.popup;
        if (c.onPopup) {
            ASSERT_TRUE(PumpUntil(*server_, [&] { return !popup.presses.empty(); }))
                << "the press on the pop-up never reached it";
            EXPECT_EQ(popup.presses[0].x, c.press.x - 170);
            EXPECT_EQ(popup.presses[0].y, c.press.y - 170);
            EXPECT_TRUE(IsWindow(popup.GetHWND()));
            DestroyWindow(popup.GetHWND());
        } else {
            EXPECT_TRUE(PumpUntil(*server_, [&] { return !IsWindow(popup.GetHWND()); }))
                << "the pop-up stayed open";
            EXPECT_TRUE(popup.presses.empty()) << "the pop-up took the press as its own";
        }
        EXPECT_TRUE(PumpUntil(*server_, [&] { return server_->MappedPopups().empty(); }));
        EXPECT_EQ(opener_.presses, pressesBefore) << "the press went on to our window";
    }
    // With the pop-up gone, the window gets its presses again.
    opener_.openOn = WM_NULL;
    const int pressesBefore = opener_.presses;
    ASSERT_TRUE(ClickAt(450, 350));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return opener_.presses == pressesBefore + 1; }));
}

}  // namespace
}  // namespace platform::ui::test
