// The mouse pad page against the emulated pad (0x1004): its settings block read and written,
// the light settings landing in the profile and the pad and shown again, and its light modes'
// frames.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "DevicePageFixture.h"
#include "ondrel/device_model/LightTables.h"
#include "platform/base/Folders.h"
#include "tests/platform/base/YieldUntil.h"

namespace page_test {
namespace {

constexpr const wchar_t* kLayout = L"XML\\DeviceXml\\mousepaddevice.xml";
constexpr uint16_t kPadPid = 0x1004;

// Each test starts with the emulated pad already plugged into the host, because Page looks up the
// pad's path there. The fixture keeps shared ownership of the pad and its model, so a test can
// edit the pad's memory or add faults while a page is using it.
class MousePadPageTest : public DevicePageFixture {
protected:
    MousePadPageTest() {
        pad_ = std::make_shared<devsim::VendorDevice>(devsim::MousePadSetup());
        model_ = devsim::MakeMousePadModel(pad_);
        host_.Plug(model_);
    }

    // With attach false the page runs without a channel, so what it shows can come only from its
    // settings and profile files. The channel is attached before InitDevicePage runs.
    CTessaronMousePadDevice& Page(bool attach = true) {
        auto& page = BuildPage<CTessaronMousePadDevice>(kLayout, L"MousePad", 5, 15, 0, kPadPid);
        if (attach) {
            // This is EXPECT and not ASSERT because a fatal gtest assertion needs a function that
            // returns void, and this one returns the page.
            EXPECT_TRUE(AttachChannel(page.CommandChannel(), FindCollectionPath(kPadPid, 2), false));
        }
        page.InitDevicePage();
        return page;
    }

    // Returns a copy made under the pad's lock, so the caller can compare bytes without holding
    // the mutex.
    std::vector<uint8_t> PadMemory() {
        std::lock_guard<std::mutex> lock(pad_->Lock());
        return pad_->Profile();
    }

    std::shared_ptr<devsim::VendorDevice> pad_;
    std::shared_ptr<devsim::VendorProtocolModel> model_;
};

// Builds the value GetLedColor should return. Red is the lowest byte and the level sits above the
// three colour bytes: {0x01, 0x02, 0x03} gives 0x030201 in the low 24 bits. The level is cut to
// eight bits, so it must not exceed 255.
uint32_t Entry(LedColour colour, unsigned level) {
    return LightEngine::PackEntry(colour.red, colour.green, colour.blue, static_cast<uint8_t>(level));
}

TEST_F(MousePadPageTest, TheBlockIsReadFromTheActiveSlotAndWrittenAtOffsetZero) {
    {
        // The lock lives only for this inner scope. PadMemory takes the same mutex later on this
        // thread, and std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(pad_->Lock());
        pad_->Profile()[0] = 1;
        // With index byte 1 the block is read from 33 on, so byte n of the block comes from 33 +
        // n. Byte 0 of the block still holds the index.
        pad_->Profile()[33 + 1] = 2;  // mode code 2
        pad_->Profile()[33 + 2] = 3;
        pad_->Profile()[33 + 3] = 4;  // device speed 4: speed 0 on the page
        pad_->Profile()[33 + 6] = 0x77;
    }
    CTessaronMousePadDevice& page = Page();
    page.OnDeviceSyncRequest();
    ASSERT_EQ(main_.Count(WM_DEVICE_PROFILE_MSG), 1);
    EXPECT_EQ(main_.messages.back().wParam, 1u);
    auto block = page.GetSettingsBlock();
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(block[3], 0);
    EXPECT_EQ(block[6], 0x77);

    // The write starts at offset 0 whatever slot was read, so the checks below use memory[n] and
    // not memory[33 + n].
    ASSERT_EQ(page.SendDeviceSettings(0, 0, 0, 0, 0), 1);
    const std::vector<uint8_t> memory = PadMemory();
    EXPECT_EQ(memory[0], 1);
    // Speed is mirrored between the two forms as 4 minus the value: device 4 was read as page 0,
    // and page 0 goes back out as 4.
    EXPECT_EQ(memory[1], 2);
    EXPECT_EQ(memory[3], 4);
    EXPECT_EQ(memory[6], 0x77);
    EXPECT_EQ(page.GetSettingsBlock()[3], 0) << "the page keeps its own form";

    // With the channel closed the block is rebuilt from zeros and keeps the index.
    page.CommandChannel().SetOpen(0);
    // Starts at -1 so that the 1 expected below must have been written by the call.
    int index = -1;
    EXPECT_EQ(page.ReadDeviceSettings(index), 1);
    EXPECT_EQ(index, 1);
    block = page.GetSettingsBlock();
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 0);
    // The zeroed block goes through the same speed conversion: a device speed of 0 becomes 4 - 0 =
    // 4 on the page.
    EXPECT_EQ(block[3], 4);
}

TEST_F(MousePadPageTest, ALightChangeLandsInTheProfileAndThePadAndIsShownAgain) {
    CTessaronMousePadDevice& page = Page();
    page.OnDeviceConnected();
    // Starting from the page's current settings leaves the fields not set here, such as the
    // direction, as they were.
    LightInfo info = page.GetLightSettings();
    info.mode = 6;
    info.brightness = 3;
    info.speed = 1;
    info.multiColor = 0;
    info.red = 0x10, info.green = 0x80, info.blue = 0xF0;
    // As the main window does it: keep, save, apply, send.
    page.SetLightSettings(info);
    page.SaveProfile();
    page.ApplyLightSettings();
    ASSERT_EQ(page.SendDeviceSettings(0, 0, 0, 0, 0), 1);
    const std::vector<uint8_t> memory = PadMemory();
    EXPECT_EQ(memory[1], 6);
    EXPECT_EQ(memory[2], 3);
    // Page speed 1 is sent as 4 - 1 = 3. The brightness in the byte before it goes out unchanged.
    EXPECT_EQ(memory[3], 3);
    EXPECT_EQ(memory[5], 0);
    EXPECT_EQ(memory[7], 0x80);

    // A separate reader loads the file from disk, so these checks do not rest on what the page
    // holds in memory.
    CBasicProfiledata file;
    file.SetDefaultProfilePath(page.GetDefaultProfilePath());
    file.LoadDeviceSection(page.GetProfilePath());
    EXPECT_EQ(file.GetLightInfo().mode, 6);
    EXPECT_EQ(file.GetLightInfo().blue, 0xF0);

    CloseWindows();
    // The rebuilt page has no channel, so mode 6 and blue 0xF0 can reach it only through the saved
    // profile, not from the pad.
    CTessaronMousePadDevice& rebuilt = Page(false);
    rebuilt.LoadSelectedProfile();
    rebuilt.RefreshFromProfile();
    EXPECT_EQ(rebuilt.GetLightSettings().mode, 6);
    EXPECT_EQ(rebuilt.GetSettingsBlock()[8], 0xF0);
    auto* panel = FindIn<CLightControlUI>(rebuilt, L"LightControlItem");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetModeSel(), 6);
}

TEST_F(MousePadPageTest, ARefusedWriteIsShownAndTheProfileKeepsTheUsersLight) {
    CTessaronMousePadDevice& page = Page();
    page.OnDeviceConnected();
    page.OnDeviceSyncRequest();  // the pad's light: mode code 1
    // The fault is added after the connect and the sync, so both run against a pad without faults.
    // The pad then holds mode 1 while the user picks 4, and a fall back to the pad's light would
    // show as 1 in the checks below.
    model_->WithFaultPlan([](devsim::VendorFaultPlan& plan) { plan.Add({devsim::VendorFault::StatusFE, 0x06, 0, 1}); });
    LightInfo info = page.GetLightSettings();
    info.mode = 4;
    page.SetLightSettings(info);
    page.SaveProfile();
    page.ApplyLightSettings();
    const std::filesystem::path file = platform::PathFromWide(page.GetProfilePath());
    // ReadBytes is given a path relative to the test folder's root. The bytes are taken after
    // SaveProfile, so the comparison covers only what the refused send does.
    const std::string bytesBefore = folder_.ReadBytes(std::filesystem::relative(file, folder_.Root()).string());
    EXPECT_LT(page.SendDeviceSettings(0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(folder_.ReadBytes(std::filesystem::relative(file, folder_.Root()).string()) == bytesBefore)
        << "the profile file is not rewritten";
    CBasicProfiledata data;
    data.SetDefaultProfilePath(page.GetDefaultProfilePath());
    data.LoadDeviceSection(page.GetProfilePath());
    EXPECT_EQ(data.GetLightInfo().mode, 4);
    EXPECT_EQ(page.GetSettingsBlock()[1], 4);
    EXPECT_EQ(page.GetLightSettings().mode, 4);
    EXPECT_TRUE(FindIn<CControlUI>(page, L"device_tishi_info")->IsVisible());
}

TEST_F(MousePadPageTest, TheLightThreadRunsTheModesFrameOnTheVirtualClock) {
    CTessaronMousePadDevice& page = Page();
    page.OnDeviceConnected();  // starts the light thread
    LightInfo info = page.GetLightSettings();
    info.mode = 3;  // static
    info.brightness = 2;
    info.speed = 0;
    info.red = 0x40;
    info.green = 0;
    info.blue = 0x20;
    page.SetLightSettings(info);
    page.SaveProfile();
    page.ApplyLightSettings();
    const uint32_t expected = Entry({0x40, 0, 0x20}, light_tables::BrightnessLevel(2));
    uint64_t advanced = 0;
    // The bound turns a thread that never draws this frame into a failed check below instead of an
    // endless loop. The yield gives the light thread a chance to run between clock steps.
    while (page.GetLedColor(14) != expected && advanced < 100000) {
        clock_.Advance(1);
        ++advanced;
        std::this_thread::yield();
    }
    EXPECT_EQ(page.GetLedColor(14), expected);
    EXPECT_EQ(page.GetLedColor(0), expected);
}

TEST_F(MousePadPageTest, TheMovingWave) {
    CTessaronMousePadDevice& page = Page(false);
    LightInfo info{};
    info.mode = 0;
    info.brightness = 4;
    info.multiColor = 1;
    page.SetLightSettings(info);
    page.LightFrameSpecial1();
    // Without a direction the position steps down from 0 to 191; LED i shows wheel entry 7i.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(page.GetLedColor(i), Entry(light_tables::Wheel(7u * i), light_tables::BrightnessLevel(4))) << i;
    }
    page.LightFrameSpecial1();
    // The first frame was drawn at position 0 and then stepped to 191. LED 1 is 7 entries further
    // on, at 198, which wraps at 192 to entry 6.
    EXPECT_EQ(page.GetLedColor(1), Entry(light_tables::Wheel(191 + 7 - 192), light_tables::BrightnessLevel(4)));

    info.multiColor = 0;
    info.direction = 1;
    info.red = 0xFF;
    page.SetLightSettings(info);
    // Puts the position back so the expected entries do not depend on the two frames already run.
    page.Light().SetPosition(0);
    page.LightFrameSpecial1();
    for (int i = 0; i < 15; ++i) {
        // From position 0 this variant shows LED 0 at entry 2. The curve repeats after 96 entries,
        // and only LED 14 wraps here: 2 + 98 = 100 becomes 4.
        const unsigned e = (2 + 7u * i) % 96;
        EXPECT_EQ(page.GetLedColor(i),
                  Entry({0xFF, 0, 0}, (light_tables::BrightnessLevel(4) * light_tables::ShortBreathCurve(e)) >> 8))
            << i;
    }
}

TEST_F(MousePadPageTest, TheRingOverMirroredPairs) {
    CTessaronMousePadDevice& page = Page(false);
    LightInfo info{};
    info.mode = 7;
    info.brightness = 4;
    info.red = 0x11, info.green = 0x22, info.blue = 0x33;
    page.SetLightSettings(info);
    // Seeds a single lit entry. Without it the ring would have nothing to move on to the LEDs.
    page.Light().SetRingEntry(0, 1);
    for (int frame = 0; frame < 3; ++frame) {
        page.LightFrameSpecial2();
    }
    // The third frame moved the ring: LED 0's level was set and decays by 40 in pair 0.
    const unsigned level = (light_tables::BrightnessLevel(4) * 215u) >> 8;
    EXPECT_EQ(page.GetLedColor(1), Entry({0x11, 0x22, 0x33}, level));
    EXPECT_EQ(page.GetLedColor(14), page.GetLedColor(1));
    // An unlit pair still carries its colour with level 0, whereas LED 0, which no pair writes,
    // stays at plain 0.
    EXPECT_EQ(page.GetLedColor(2), Entry({0x11, 0x22, 0x33}, 0));
    EXPECT_EQ(page.GetLedColor(13), page.GetLedColor(2));
    EXPECT_EQ(page.GetLedColor(0), 0u) << "LED 0 is no pair's";
    EXPECT_EQ(page.Light().RingEntry(1), 1) << "the ring moved on";

    // Colourful without a direction: while the last LED's level is set, each pair keeps the
    // colour its first LED shows.
    info.multiColor = 1;
    page.SetLightSettings(info);
    // LED 3 is the first LED of pair 2, counting pairs from 0. Only this side is given the colour,
    // so finding it on LED 12 shows that the frame copied it across.
    page.SetLedColor(3, Entry({0x01, 0x02, 0x03}, 9));
    page.Light().SetLevelEntry(14, 100);
    page.LightFrameSpecial2();
    const uint32_t pair2 = page.GetLedColor(3);
    // The mask drops the level, which the frame works out anew, and compares the colour alone.
    EXPECT_EQ(pair2 & 0xFFFFFF, 0x030201u);
    EXPECT_EQ(page.GetLedColor(12) & 0xFFFFFF, 0x030201u);
}

TEST_F(MousePadPageTest, TheRingOverEveryLed) {
    CTessaronMousePadDevice& page = Page(false);
    LightInfo info{};
    info.mode = 6;
    info.brightness = 3;
    info.direction = 0;
    info.red = 0xFF;
    page.SetLightSettings(info);
    page.Light().SetRingEntry(0, 1);
    for (int frame = 0; frame < 3; ++frame) {
        page.LightFrameSpecial3();
    }
    EXPECT_EQ(page.GetLedColor(0), Entry({0xFF, 0, 0}, (light_tables::BrightnessLevel(3) * 215u) >> 8));
    for (int i = 1; i < 15; ++i) {
        EXPECT_EQ(page.GetLedColor(i), Entry({0xFF, 0, 0}, 0)) << i;
    }
    EXPECT_EQ(page.Light().RingEntry(22), 1) << "without a direction the first entry goes to the end";
    // Three frames have run but the counter stands at 1, so the count starts over when the ring
    // moves.
    EXPECT_EQ(page.GetFrameCounter(), 1);
}

// The pad's light thread, on the virtual clock, runs the frame of the pad's mode: the LEDs
// show a frame that the mode's own frame gives when run by hand, frame after frame, on a
// second page with the same settings from the same start.
TEST_F(MousePadPageTest, EachLightModeRunsItsOwnFrameOnTheLightThread) {
    struct Case {
        const char* name;
        int mode;
        int (CTessaronUSBDevice::*frame)();
    };
    const Case cases[] = {
        {"moving wave", 0, &CTessaronUSBDevice::LightFrameSpecial1},
        {"colour cycle", 1, &CTessaronUSBDevice::LightFrameColorCycle},
        {"breathing", 2, &CTessaronUSBDevice::LightFrameBreathing},
        {"blink", 4, &CTessaronUSBDevice::LightFrameBlink},
        {"ring over every LED", 6, &CTessaronUSBDevice::LightFrameSpecial3},
        {"ring over mirrored pairs", 7, &CTessaronUSBDevice::LightFrameSpecial2},
        {"off", 8, &CTessaronUSBDevice::LightFrameOff},
    };
    // Reads the LEDs one by one without a lock, so a frame is sure to be whole only when no thread
    // is drawing.
    auto frameOf = [](CTessaronUSBDevice& page) {
        std::vector<uint32_t> frame;
        for (int i = 0; i < page.GetLedCount(); ++i) {
            frame.push_back(page.GetLedColor(i));
        }
        return frame;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightInfo info{};
        info.mode = static_cast<uint8_t>(c.mode);
        info.brightness = 4;
        info.speed = 4;
        info.multiColor = c.mode == 0 ? 1 : 0;
        info.red = 0xFF;
        info.green = 0x40;

        CTessaronMousePadDevice& twin = Page(false);
        twin.SetLightSettings(info);
        twin.ApplyLightSettings();
        // How many frames the thread will have run is not known, so every distinct frame of the
        // twin is kept and the thread's last one is looked up among them.
        std::set<std::vector<uint32_t>> frames;
        for (int n = 0; n < 2000; ++n) {
            (twin.*c.frame)();
            frames.insert(frameOf(twin));
        }

        CTessaronMousePadDevice& page = Page();
        page.SetLightSettings(info);
        page.ApplyLightSettings();
        const std::vector<uint32_t> before = frameOf(page);
        HoldTicker(true);  // the blink's phase depends on how far the clock has gone
        page.StartLightThread();
        const bool dark = c.mode == 8;  // off: the frame stays as it was
        // Each step waits until the thread waits on the clock again, so on a loaded machine
        // the clock never runs ahead of a thread that has not had its turn yet.
        auto step = [&] {
            // Gives up with false when the thread does not return to the clock. The lambda returns
            // bool, so the fatal assertion has to be made by the caller.
            if (!YieldUntil([&] { return clock_.WaiterCount() > 0; })) {
                return false;
            }
            clock_.Advance(1);
            return true;
        };
        bool changed = false;
        for (int n = 0; !dark && n < 100000 && !changed; ++n) {
            ASSERT_TRUE(step()) << "the light thread stopped waiting on the clock";
            changed = frameOf(page) != before;
        }
        for (int n = 0; n < 50; ++n) {  // a few frames more
            ASSERT_TRUE(step()) << "the light thread stopped waiting on the clock";
        }
        // The thread is stopped while the ticker is still held, so the clock does not tick on
        // between the last step and the stop. The frame is read only afterwards, when it can no
        // longer be half drawn.
        page.StopLightThread();
        HoldTicker(false);
        const std::vector<uint32_t> shown = frameOf(page);
        if (!dark) {
            EXPECT_TRUE(changed) << "the thread ran frames";
        }
        EXPECT_EQ(frames.count(shown), 1u) << "a frame of the mode's own frame";
        CloseWindows();
    }
}

TEST_F(MousePadPageTest, TheProfileIsAlwaysTheFilesFirstSection) {
    CTessaronMousePadDevice& page = Page(false);
    // A device index other than 0 would lead to another section if the page chose its profile by
    // index. The light must still match the one loaded straight from the default file.
    page.SetDeviceIndex(2);
    EXPECT_EQ(page.GetDeviceIndex(), 2);
    page.LoadSelectedProfile();
    CBasicProfiledata factory;
    factory.SetDefaultProfilePath(page.GetDefaultProfilePath());
    factory.LoadDeviceSection(page.GetDefaultProfilePath());
    EXPECT_EQ(page.GetLightSettings().mode, factory.GetLightInfo().mode) << "element 0 of the pad's file";
    EXPECT_EQ(page.GetLightSettings().red, factory.GetLightInfo().red);
    EXPECT_EQ(page.GetClass(), L"TessaronMousePadDevice");
}

}  // namespace
}  // namespace page_test
