// The device bar in a real GTK window on a private X server, clicked with xdotool as a user
// clicks: the name of an entry chooses its device.

#include <gtest/gtest.h>

#include <string>

#include "DeviceManagerFixture.h"
#include "platform/ui/display/Display.h"
#include "tests/platform/ui/display/DisplayOnXvfb.h"

// Fontconfig and GLib keep process-lifetime caches that the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libgtk\nleak:libgdk\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\n";
}

namespace device_manager_test {
namespace {

using platform::ui::test::DisplayOnXvfb;
using platform::ui::test::PumpUntil;
using platform::ui::test::XSession;

class DeviceBarDisplayTest : public DeviceManagerFixture {
protected:
    // The display opens before the fixture makes its window, so the window is a real one.
    static void SetUpTestSuite() { server_ = DisplayOnXvfb(&whyNot_); }
    void SetUp() override {
        if (!server_) {
            GTEST_SKIP() << whyNot_;
        }
        ASSERT_TRUE(PumpUntil(*server_, [&] {
            return server_->XDoTool({"search", "--onlyvisible", "--name", "device manager test"});
        }));
        const unsigned long id = platform::ui::NativeWindowId(window_->GetHWND());
        int width = 0, height = 0;
        ASSERT_TRUE(server_->Geometry(id, &left_, &top_, &width, &height));
    }
    // Clicks the middle of the control with the real pointer.
    bool ClickOn(CControlUI* control) {
        const RECT r = control->GetPos();
        return server_->XDoTool({"mousemove", std::to_string(left_ + (r.left + r.right) / 2),
                                 std::to_string(top_ + (r.top + r.bottom) / 2), "click", "1"});
    }

    static XSession* server_;
    static std::string whyNot_;
    int left_ = 0, top_ = 0;
};

XSession* DeviceBarDisplayTest::server_ = nullptr;
std::string DeviceBarDisplayTest::whyNot_;

TEST_F(DeviceBarDisplayTest, AClickOnAnEntrysNameChoosesItsDevice) {
    manager_->ShowDeviceEntry(1, true, true);
    manager_->ShowDeviceEntry(4, true, false);
    ASSERT_TRUE(PumpUntil(*server_, [&] { return Entry(4)->GetPos().right > 0; }));
    auto name = [&](int entry) {
        return window_->Manager().FindSubControlByName(Entry(entry), L"device_select_name");
    };
    ASSERT_TRUE(ClickOn(name(4)));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return SelectedEntry() == 4; }));
    EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), 4);
    ASSERT_TRUE(ClickOn(name(1)));
    EXPECT_TRUE(PumpUntil(*server_, [&] { return SelectedEntry() == 1; }));
    EXPECT_EQ(Tab(L"device_switch")->GetCurSel(), 1);
}

}  // namespace
}  // namespace device_manager_test
