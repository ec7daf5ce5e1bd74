// The keyboard end to end: the emulated keyboard (ids 0:0) is found by the program's own device
// listing and gets the device bar's first entry; its page opens; in the custom colour mode a
// click on a key paints it and the colour lands in the keyboard's colour group and the profile;
// every tab of the page is pictured.
#include <gtest/gtest.h>

#include "EndToEndSession.h"
#include "devsim/models/vendor/VendorDevice.h"

namespace ondrel::e2e {
namespace {

// The page area's top left in the window, and the keyboard drawing's top left (below the
// profile bar and the page's tabs).
constexpr int kPageLeft = 32;
constexpr int kPageTop = 135;
constexpr int kTabsY = kPageTop + 8 + 28 + 8 + 18;
constexpr int kDrawingLeft = kPageLeft;
constexpr int kDrawingTop = kPageTop + 8 + 28 + 8 + 36 + 8;
// Key A of the drawing (page index 64): its box and the emulated keyboard's light position of it
// (device position 68, light position 5 x 68 mod 126 = 88).
constexpr int kKeyALeft = kDrawingLeft + 71;
constexpr int kKeyATop = kDrawingTop + 88;
constexpr int kKeyASize = 23;
constexpr size_t kKeyALight = 88;
constexpr uint32_t kChassis = 0x1D2027;
constexpr uint8_t kCustomColourMode = 20;

class OndrelKeyboardEndToEndTest : public EndToEndSession {
protected:
    devsim::VendorProtocolModel& Keyboard() { return *VendorMouse("keyboard"); }

    std::vector<uint8_t> GroupColour(size_t group, size_t light) {
        std::vector<uint8_t> colour;
        Keyboard().WithDevice([&](devsim::VendorDevice& device) {
            const auto& colours = device.KeyColours();
            const size_t at = group * 512 + 3 * light;
            colour.assign(colours.begin() + static_cast<std::ptrdiff_t>(at),
                          colours.begin() + static_cast<std::ptrdiff_t>(at + 3));
        });
        return colour;
    }
};

TEST_F(OndrelKeyboardEndToEndTest, TheKeyboardsPageOpensAndAPaintedKeyReachesItsColourGroup) {
    // The keyboard runs its custom colour mode (group 0) in red before the program starts.
    Keyboard().WithDevice([](devsim::VendorDevice& device) {
        device.Profile()[1] = kCustomColourMode;
        device.Profile()[6] = 0xFF;
        device.Profile()[25] = 0;
    });
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitForFamilyEntries())
        << "the device bar shows " << ShownEntries() << " entries; the program wrote:\n" << DebugText();
    const int listed = kFamilyEntries;
    ASSERT_TRUE(WaitFor([&] { return DebugCount("添加一个键盘设备") > 0; }, 30000))
        << "the keyboard was never added; the program wrote:\n" << DebugText();

    // The table puts the keyboard first: the bar's first entry opens the keyboard's drawing.
    ASSERT_TRUE(ClickEntry(0));
    ASSERT_TRUE(WaitFor([&] { return SelectedEntry(listed) == 0; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return x_.Pixel(left_ + kDrawingLeft + 4, top_ + kDrawingTop + 80) == kChassis; },
                        30000))
        << "the first entry's page shows no keyboard drawing";
    Picture("keyboard-light");

    // A click on key A paints it in the light colour: the keyboard's group 0 holds red at A's
    // light position, and the profile keeps it.
    ASSERT_EQ(GroupColour(0, kKeyALight), (std::vector<uint8_t>{0, 0, 0}));
    ASSERT_TRUE(ClickAt(kKeyALeft + kKeyASize / 2, kKeyATop + kKeyASize / 2));
    EXPECT_TRUE(WaitFor([&] { return GroupColour(0, kKeyALight) == std::vector<uint8_t>{0xFF, 0, 0}; }, 30000))
        << "the painted colour never reached the keyboard's group";
    EXPECT_TRUE(WaitFor([&] { return ProfileFileHolds("keyboard", "\"Red\" : 255"); }, 30000))
        << "no profile file of the keyboard holds the painted colour";
    Picture("keyboard-painted");

    const struct {
        int x;
        const char* name;
    } tabs[] = {{kPageLeft + 148, "keys"}, {kPageLeft + 248, "macros"}, {kPageLeft + 348, "system"},
                {kPageLeft + 48, "light-again"}};
    for (const auto& tab : tabs) {
        ASSERT_TRUE(ClickAt(tab.x, kTabsY));
        // The tab is marked (its accent underline) once the window has handled the click.
        const auto underlined = [&] {
            for (int dy = 14; dy <= 17; ++dy) {
                const uint32_t pixel = x_.Pixel(left_ + tab.x, top_ + kTabsY + dy);
                if ((pixel >> 16) < 0x40 && ((pixel >> 8) & 0xFF) > 0x90 && (pixel & 0xFF) > 0xB0) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(WaitFor(underlined, 30000))
            << "the " << tab.name << " tab did not show";
        Picture(std::string("keyboard-") + tab.name);
    }
}

}  // namespace
}  // namespace ondrel::e2e
