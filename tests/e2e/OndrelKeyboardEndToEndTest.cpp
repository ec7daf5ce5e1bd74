// The keyboard end to end: the emulated keyboard (ids 0:0) is found by the program's own device
// listing and gets the device bar's first entry; its page opens; in the custom colour mode a
// click on a key paints it, on screen, in the keyboard's colour group and in the profile; every
// tab of the page is pictured. With our audio companion beside the program, the keyboard in its
// music mode receives frames that follow the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "EndToEndSession.h"
#include "devsim/models/vendor/VendorDevice.h"
#include "devsim/models/vendor/VendorWire.h"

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
// A point inside the key-assignment panel, right of the drawing, and the page's plain colour.
constexpr int kKeyPanelX = kPageLeft + 576 + 16 + 100;
constexpr int kKeyPanelY = kDrawingTop + 60;
constexpr uint32_t kPageBackground = 0x15171C;
constexpr uint8_t kCustomColourMode = 20;
// The music mode: the page computes every frame and streams it to the keyboard.
constexpr uint8_t kMusicMode = 29;

class OndrelKeyboardEndToEndTest : public EndToEndSession {
protected:
    devsim::VendorProtocolModel& Keyboard() { return *VendorMouse("keyboard"); }

    // The light frames the keyboard has received (command 0x12, counted by their first chunk).
    int FramesReceived() {
        int frames = 0;
        for (const devsim::VendorFrame& request : Keyboard().Requests()) {
            frames += request[devsim::kCommand] == devsim::kOpWriteLightFrame && devsim::FrameOffset(request) == 0;
        }
        return frames;
    }
    // The frame the keyboard shows now (its light-frame area).
    std::vector<uint8_t> ShownFrame() {
        std::vector<uint8_t> frame;
        Keyboard().WithDevice([&](devsim::VendorDevice& device) { frame = device.LightFrame(); });
        return frame;
    }

    // The pixels of key A's box, as drawn, that show a strong red (the key's light outlines the
    // key in its colour).
    int RedPixelsOfKeyA() {
        int red = 0;
        for (int dy = 0; dy < kKeyASize; ++dy) {
            for (int dx = 0; dx < kKeyASize; ++dx) {
                const uint32_t pixel = x_.Pixel(left_ + kKeyALeft + dx, top_ + kKeyATop + dy);
                red += (pixel >> 16) > 0xA0 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
            }
        }
        return red;
    }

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
    ASSERT_EQ(RedPixelsOfKeyA(), 0) << "key A is red before it is painted";
    ASSERT_TRUE(ClickAt(kKeyALeft + kKeyASize / 2, kKeyATop + kKeyASize / 2));
    EXPECT_TRUE(WaitFor([&] { return GroupColour(0, kKeyALight) == std::vector<uint8_t>{0xFF, 0, 0}; }, 30000))
        << "the painted colour never reached the keyboard's group";
    EXPECT_TRUE(WaitFor([&] { return ProfileFileHolds("keyboard", "\"Red\" : 255"); }, 30000))
        << "no profile file of the keyboard holds the painted colour";
    // On screen the key shows its new colour: a red outline around the key.
    EXPECT_TRUE(WaitFor([&] { return RedPixelsOfKeyA() >= kKeyASize * 2; }, 30000))
        << "key A shows " << RedPixelsOfKeyA() << " red pixels after it was painted";
    Picture("keyboard-painted");

    // The pointer resting on a key shows the key's tooltip (its name and its function); after
    // the click it shows again only once the pointer has left the key.
    ASSERT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(window_), std::to_string(kPageLeft),
                            std::to_string(kTabsY + 40)}));
    ASSERT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(window_),
                            std::to_string(kKeyALeft + kKeyASize / 2), std::to_string(kKeyATop + kKeyASize / 2)}));
    EXPECT_TRUE(WaitFor([&] { return !x_.MappedPopups().empty(); }, 30000)) << "no tooltip on key A";
    ASSERT_TRUE(x_.XDoTool({"mousemove", "--window", std::to_string(window_), std::to_string(kPageLeft),
                            std::to_string(kTabsY + 40)}));
    EXPECT_TRUE(WaitFor([&] { return x_.MappedPopups().empty(); }, 30000)) << "the tooltip stayed";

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
        // The drawing shows the lights on the lighting tab only.
        if (std::string(tab.name) == "keys") {
            EXPECT_TRUE(WaitFor([&] { return RedPixelsOfKeyA() == 0; }, 30000))
                << "key A keeps its light on the keys tab: " << RedPixelsOfKeyA() << " red pixels";
        } else if (std::string(tab.name) == "light-again") {
            EXPECT_TRUE(WaitFor([&] { return RedPixelsOfKeyA() >= kKeyASize * 2; }, 30000))
                << "key A shows " << RedPixelsOfKeyA() << " red pixels back on the lighting tab";
        }
        Picture(std::string("keyboard-") + tab.name);
        if (std::string(tab.name) == "keys") {
            // On the keys tab a click on a key chooses it: the key-assignment panel opens beside
            // the drawing.
            ASSERT_TRUE(ClickAt(kKeyALeft + kKeyASize / 2, kKeyATop + kKeyASize / 2));
            EXPECT_TRUE(WaitFor([&] { return x_.Pixel(left_ + kKeyPanelX, top_ + kKeyPanelY) != kPageBackground; },
                                30000))
                << "choosing a key opened no assignment panel";
            Picture("keyboard-keys-chosen");
        }
    }
}

// The companion (on its test signal, so no sound server is needed) finds the program's window
// and sends it spectrum frames; the keyboard, in its music mode since before the start, receives
// the page's frames one after another, and they change as the bands do. Without band values a
// music frame stays dark, so a lit frame is the companion's doing.
TEST_F(OndrelKeyboardEndToEndTest, WithTheCompanionBesideItTheKeyboardsMusicFramesChangeOverTime) {
    Keyboard().WithDevice([](devsim::VendorDevice& device) { device.Profile()[1] = kMusicMode; });
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return DebugCount("添加一个键盘设备") > 0; }, 30000))
        << "the keyboard was never added; the program wrote:\n" << DebugText();
    platform::ui::test::ChildProcess companion(AUDIO_RECORD_PATH, {"--test-signal"}, environment_);
    ASSERT_TRUE(companion.WaitForLine([](const std::string& line) { return line == "ready"; }, 30000))
        << companion.Describe();

    Keyboard().ClearRequests();
    std::set<std::vector<uint8_t>> litFrames;
    const auto twoLitFramesDiffer = [&] {
        const std::vector<uint8_t> frame = ShownFrame();
        if (std::any_of(frame.begin(), frame.end(), [](uint8_t byte) { return byte != 0; })) {
            litFrames.insert(frame);
        }
        return litFrames.size() >= 2;
    };
    EXPECT_TRUE(WaitFor(twoLitFramesDiffer, 60000))
        << "the keyboard showed " << litFrames.size() << " different lit frames after "
        << FramesReceived() << " frames: the music never reached it";
    EXPECT_TRUE(WaitFor([&] { return FramesReceived() >= 30; }, 60000))
        << "the keyboard received " << FramesReceived() << " frames";
    // The keyboard's page shows the frames on its drawing too.
    ASSERT_TRUE(ClickEntry(0));
    EXPECT_TRUE(WaitFor([&] { return x_.Pixel(left_ + kDrawingLeft + 4, top_ + kDrawingTop + 80) == kChassis; },
                        30000))
        << "the keyboard's page did not show";
    Picture("keyboard-music");
}

}  // namespace
}  // namespace ondrel::e2e
