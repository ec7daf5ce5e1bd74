// The configurator as a user meets it, on the emulated family (EndToEndSession): the device bar,
// the mouse page's settings reaching the device and the profile file, a mouse unplugged and
// plugged back, the window put away to the tray and the program stopped by the updater.
#include <string>

#include "devsim/models/vendor/VendorDevice.h"
#include "platform/ui/WindowApi.h"
#include "tests/e2e/EndToEndSession.h"

namespace {

using namespace ondrel::e2e;

// A DPI no stage of the default profile has.
constexpr int kNewDpi = 3250;

class OndrelEndToEndTest : public EndToEndSession {};

TEST_F(OndrelEndToEndTest, UserSessionOnTheEmulatedFamily) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Picture("main");

    // The device bar lists the devices; a click on an entry shows its page (pictured each).
    int listed = 0;
    ASSERT_TRUE(WaitFor([&] { return (listed = ShownEntries()) >= 2; }, 30000))
        << "the device bar shows " << listed << " entries; the program wrote:\n" << DebugText();
    Picture("device-bar");
    for (int entry = 0; entry < listed; ++entry) {
        ASSERT_TRUE(ClickEntry(entry));
        EXPECT_TRUE(WaitFor([&] { return SelectedEntry(listed) == entry; }, 10000))
            << "a click on entry " << entry << " did not select it";
        Picture("page-" + std::to_string(entry));
    }

    // On the page of the mouse with the old firmware (the second wired mouse of the device
    // table), stage 1 of the DPI tab is typed a new value; leaving the field applies it. It
    // reaches the device's profile memory (16-bit, little end first) and the profile file.
    ASSERT_TRUE(ClickEntry(1));
    ASSERT_TRUE(WaitFor([&] { return SelectedEntry(listed) == 1; }, 10000));
    auto holdsDpi = [&] {
        bool found = false;
        VendorMouse("mouse")->WithDevice([&](devsim::VendorDevice& device) {
            const auto& memory = device.Profile();
            for (size_t i = 0; i + 1 < memory.size() && !found; ++i) {
                found = memory[i] == (kNewDpi & 0xFF) && memory[i + 1] == (kNewDpi >> 8);
            }
        });
        return found;
    };
    ASSERT_FALSE(holdsDpi());
    ASSERT_TRUE(ClickAt(180, 197));  // the DPI tab
    // The tab's page comes up after the window has handled the click: a click sent before
    // then is aimed at the page still shown (as a user's is), so wait for the DPI page, its
    // stage 1 value box drawn in the raised surface colour.
    ASSERT_TRUE(WaitFor([&] { return x_.Pixel(left_ + 855, top_ + 309) == 0x262A33; }, 30000))
        << "the DPI tab's page never came up";
    ASSERT_TRUE(ClickAt(855, 309));  // stage 1's value
    ASSERT_TRUE(x_.XDoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(x_.XDoTool({"type", std::to_string(kNewDpi)}));
    ASSERT_TRUE(x_.XDoTool({"key", "Return"}));
    ASSERT_TRUE(ClickAt(500, 245));  // the tab's plain background takes the focus
    EXPECT_TRUE(WaitFor(holdsDpi, 30000)) << "the new DPI never reached the mouse";
    EXPECT_TRUE(WaitFor([&] { return ProfileFileHolds("mouse", std::to_string(kNewDpi)); }, 30000))
        << "no profile file of the mouse holds the new DPI";
    Picture("dpi");

    // The device manager takes the mice in as they come and go: the first listing finds the
    // mice, unplugging the wired mouse without a receiver removes it and its entry, plugging it
    // back in brings both back.
    const std::string added = "添加一个鼠标设备";
    const std::string removed = "删除一个鼠标设备";
    ASSERT_TRUE(WaitFor([&] { return DebugCount(added) > 0; }, 30000))
        << "no mouse was added; the program wrote:\n" << DebugText();
    const size_t arrivals = DebugCount(added);
    std::string message;
    ASSERT_TRUE(control_->UnplugByName("mouse-2", message)) << message;
    EXPECT_TRUE(WaitFor([&] { return DebugCount(removed) > 0; }, 30000))
        << "the mouse was not removed; the program wrote:\n" << DebugText();
    EXPECT_TRUE(WaitFor([&] { return ShownEntries() == listed - 1; }, 30000))
        << "the device bar shows " << ShownEntries() << " entries without the mouse, " << listed
        << " with it";
    Picture("mouse-unplugged");
    ASSERT_TRUE(control_->PlugByName("mouse-2", message)) << message;
    EXPECT_TRUE(WaitFor([&] { return DebugCount(added) > arrivals; }, 30000))
        << "the mouse was not added again; the program wrote:\n" << DebugText();
    EXPECT_TRUE(WaitFor([&] { return ShownEntries() == listed; }, 30000))
        << "the device bar shows " << ShownEntries() << " entries after the mouse came back";
    Picture("mouse-replugged");

    // The caption bar's close button puts the window away to the tray; the program goes on.
    EXPECT_TRUE(ClickAt(kWindowWidth - 20, 20));
    EXPECT_TRUE(WaitFor([&] { return !IsShown(); }, 30000)) << "the window is still shown";

    // The updater's stop message ends it in order.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder_.Path().c_str());
    const platform::ui::UINT stop =
        platform::ui::RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    platform::ui::DWORD recipients = platform::ui::BSM_APPLICATIONS;
    ASSERT_GT(platform::ui::BroadcastSystemMessage(platform::ui::BSF_POSTMESSAGE, &recipients,
                                                   stop, 4, 0), 0);
    EXPECT_EQ(ondrel_->Wait(30000), 0) << "the program wrote:\n" << DebugText();
}

}  // namespace
