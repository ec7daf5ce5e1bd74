// The pointer's place on the screen as the display reports it, and a menu opened there by a
// right click, on a private X server driven with xdotool.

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

    XSession* server_ = nullptr;
    MenuOnRightClick window_;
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
    window_.Create(nullptr, L"pointer menu", WS_POPUP, 0, RECT{100, 100, 500, 400});
    ASSERT_NE(window_.GetHWND(), nullptr);
    window_.ShowWindow(true);
    ASSERT_TRUE(PumpUntil(*server_, [&] {
        int x = 0, y = 0, width = 0, height = 0;
        return server_->Geometry(NativeWindowId(window_), &x, &y, &width, &height) && x == 100 &&
               y == 100 && width == 400;
    })) << "the window never showed at its place";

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

}  // namespace
}  // namespace platform::ui::test
