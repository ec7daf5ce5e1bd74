// The headset's lights: the frames of its light modes as the headset receives them in its LED
// output reports (hand-computed plane values), the report layout, the custom effect list and
// the per-LED effects on its thirteen LEDs, and the light thread on the virtual clock.

#include "HeadsetPageFixture.h"
#include "ondrel/keyboard_headset/HeadsetLightReport.h"

namespace headset_test {
namespace {

class HeadsetLightTest : public HeadsetPageFixture {
protected:
    // The plane values the headset holds for an LED: red, green, blue (group 0x22, which the
    // same frame gives group 0x44 too).
    std::array<int, 3> Shown(int led) {
        const devsim::HeadsetLightState lights = model_->HeadsetLights();
        std::array<int, 3> planes{};
        for (int colour = 0; colour < 3; ++colour) {
            planes[colour] = lights.Component(0, led, colour);
            EXPECT_EQ(lights.Component(1, led, colour), planes[colour]) << "both groups carry the frame";
        }
        return planes;
    }
};

LightInfo Light(uint8_t mode, uint8_t brightness, uint8_t direction, uint8_t multi, uint8_t r, uint8_t g, uint8_t b,
                uint8_t speed = 4) {
    LightInfo info{};
    info.mode = mode;
    info.brightness = brightness;
    info.speed = speed;
    info.direction = direction;
    info.multiColor = multi;
    info.red = r, info.green = g, info.blue = b;
    return info;
}

struct FrameCase {
    const char* name;
    LightInfo light;
    int (CTessaronHS6533Device::*frame)();
    int frames;                       // calls of the frame from position 0
    std::array<int, 3> led0, led1, led12;
};

TEST_F(HeadsetLightTest, EachModesFrameReachesTheHeadsetAsPlanes) {
    using D = CTessaronHS6533Device;
    const FrameCase cases[] = {
        {"static", Light(3, 4, 0, 0, 200, 100, 50), &D::LightFrameStatic, 1, {199, 99, 49}, {199, 99, 49}, {199, 99, 49}},
        // 255 x 255 >> 8 = 254 at full level, sent as 247.
        {"static white", Light(3, 4, 0, 0, 255, 255, 255), &D::LightFrameStatic, 1, {247, 247, 247}, {247, 247, 247}, {247, 247, 247}},
        {"static dim", Light(3, 1, 0, 0, 255, 0, 128), &D::LightFrameStatic, 1, {79, 0, 40}, {79, 0, 40}, {79, 0, 40}},
        {"off", Light(8, 4, 0, 0, 255, 255, 255), &D::LightFrameOff, 1, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        // Wheel entry 1 is (255, 3, 0).
        {"colour cycle", Light(1, 4, 1, 0, 0, 0, 0), &D::LightFrameColorCycle, 1, {247, 2, 0}, {247, 2, 0}, {247, 2, 0}},
        // Down from 0 the position is 191; LED i shows wheel entry 16 i: 0 (255, 1, 0),
        // 16 (255, 81, 0), and for LED 12 entry 0 again.
        {"wave colourful", Light(0, 4, 0, 1, 0, 0, 0), &D::LightFrameSpecial1, 1, {247, 0, 0}, {247, 80, 0}, {247, 0, 0}},
        // Up by 3 from 0: LED 0 at curve step 3 (30), LED 1 at step 13 (65), LED 12 at 123 % 96 =
        // 27 (129); blue 200 at level 255 x step >> 8.
        {"wave one colour", Light(0, 4, 1, 0, 0, 0, 200), &D::LightFrameSpecial1, 1, {0, 0, 22}, {0, 0, 50}, {0, 0, 100}},
        // 63 steps up: the top of the breathing curve (255), level 254.
        {"breathing", Light(2, 4, 1, 0, 100, 0, 0), &D::LightFrameBreathing, 63, {99, 0, 0}, {99, 0, 0}, {99, 0, 0}},
    };
    CTessaronHS6533Device& page = Page();
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        page.Light().SetPosition(0);
        page.SetLightSettings(c.light);
        for (int i = 0; i < c.frames; ++i) {
            (page.*c.frame)();
        }
        page.OutputLightFrame();
        EXPECT_EQ(Shown(0), c.led0);
        EXPECT_EQ(Shown(1), c.led1);
        EXPECT_EQ(Shown(12), c.led12);
    }
}

TEST_F(HeadsetLightTest, TheChasesLightOnlyTheirLedsOfTheFrame) {
    CTessaronHS6533Device& page = Page();
    // Pairs {1,14} ... {7,8}: LED 14 lies past the headset's thirteen, so pair 0 lights LED 1
    // alone. The third frame applies the ring (entry 0 set) and pair 0's level decays by 40.
    page.SetLightSettings(Light(7, 4, 0, 0, 0x40, 0x80, 0xC0));
    page.Light().SetRingEntry(0, 1);
    for (int frame = 0; frame < 3; ++frame) {
        page.LightFrameSpecial2();
    }
    page.OutputLightFrame();
    // Level (255 x 215) >> 8 = 214; planes x 214 >> 8.
    EXPECT_EQ(Shown(1), (std::array<int, 3>{53, 107, 160}));
    EXPECT_EQ(Shown(12), (std::array<int, 3>{0, 0, 0})) << "pair {3,12} is dark";
    EXPECT_EQ(Shown(0), (std::array<int, 3>{0, 0, 0})) << "LED 0 is no pair's";
    EXPECT_EQ(page.GetLedColor(13), 0u);
    EXPECT_EQ(page.GetRingStep(), 1);
}

TEST_F(HeadsetLightTest, TheBlinkTogglesOnTheVirtualClock) {
    CTessaronHS6533Device& page = Page();
    page.SetLightSettings(Light(4, 2, 0, 0, 0, 200, 0, 3));  // speed 3: 2 x 200 ms
    page.LightFrameBlink();
    page.OutputLightFrame();
    EXPECT_EQ(Shown(6), (std::array<int, 3>{0, 105, 0})) << "200 at level 135";
    clock_.Advance(399);
    page.LightFrameBlink();
    page.OutputLightFrame();
    EXPECT_EQ(Shown(6), (std::array<int, 3>{0, 105, 0}));
    clock_.Advance(1);
    page.LightFrameBlink();
    page.OutputLightFrame();
    EXPECT_EQ(Shown(6), (std::array<int, 3>{0, 0, 0}));
}

TEST(HeadsetLightReportTest, TwelveReportsInTheirOrderWithTheirLayout) {
    std::vector<uint32_t> frame(13);
    for (uint32_t i = 0; i < 13; ++i) {
        frame[i] = LightEngine::PackEntry(static_cast<uint8_t>(10 * (i + 1)), 0, 255, 255);
    }
    const auto reports = headset_light::BuildFrameReports(frame);
    const std::pair<uint8_t, uint8_t> order[12] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                                   {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                                   {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    for (size_t r = 0; r < 12; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(reports[r][0], 0xFF);
        EXPECT_EQ(reports[r][1], order[r].first);
        EXPECT_EQ(reports[r][2], order[r].second);
        EXPECT_EQ(reports[r][3], 0);
        const bool sixLeds = order[r].second >= 0xAD;
        for (size_t b = sixLeds ? 10 : 11; b < 17; ++b) {
            EXPECT_EQ(reports[r][b], 0) << "bytes past the LEDs stay 0: " << b;
        }
    }
    // Red of LEDs 0-6 (10 ... 70 at level 255: x 255 >> 8), red of LEDs 7-12, blue at 247.
    EXPECT_EQ(reports[0][4], 9);
    EXPECT_EQ(reports[0][10 - 1], 59);
    EXPECT_EQ(reports[1][4], 79);   // LED 7
    EXPECT_EQ(reports[1][9], 129);  // LED 12
    EXPECT_EQ(reports[0][10], 69);  // LED 6
    EXPECT_EQ(reports[8][4], 247) << "254 goes as 247";
}

TEST_F(HeadsetLightTest, TheCustomListPlaysEachEffectForItsTimeAndPerLedEffectsStayOnTheFrame) {
    CTessaronHS6533Device& page = Page();
    // Mode 5 with an empty list: every LED off.
    page.SetLedColor(3, 0xFFFFFFFF);
    page.Light().RunCustomEffects();
    EXPECT_EQ(page.GetLedColor(3), 0u);

    LedEffect first{};
    first.mode = 1;
    first.brightness = 4;
    first.red = 255;
    first.time = 1000;
    LedEffect second = first;
    second.red = 0;
    second.blue = 255;
    second.time = 2000;
    page.Light().SetCustomEffects({first, second});
    page.Light().RunCustomEffects();  // the effect starts now
    EXPECT_EQ(page.Light().CurrentCustomEffect(), 0);
    clock_.Advance(1000);
    page.Light().RunCustomEffects();
    EXPECT_EQ(page.Light().CurrentCustomEffect(), 0) << "not yet more than its time";
    clock_.Advance(1);
    page.Light().RunCustomEffects();
    EXPECT_EQ(page.Light().CurrentCustomEffect(), 1);
    clock_.Advance(2001);
    page.Light().RunCustomEffects();
    EXPECT_EQ(page.Light().CurrentCustomEffect(), 0) << "and round again";

    // Twenty per-LED records on thirteen LEDs: the LEDs take theirs, nothing past the frame.
    std::vector<LightInfo> records(20, Light(1, 4, 0, 0, 0, 255, 0));
    for (LightInfo& record : records) {
        record.setFlag = 1;
    }
    page.Light().SetLedEffects(records);
    EXPECT_EQ(page.Light().LedEffects().size(), 13u);
    page.Light().ApplyCustomEffects();
    page.OutputLightFrame();
    for (int led : {0, 12}) {
        EXPECT_EQ(Shown(led), (std::array<int, 3>{0, 247, 0})) << led;
    }
    EXPECT_EQ(page.GetLedColor(13), 0u);
}

TEST_F(HeadsetLightTest, TheLightThreadRunsTheDevicesModeAndTheSettingsRecordRoundTrips) {
    {
        std::lock_guard<std::mutex> lock(headset_->Lock());
        headset_->Profile()[0] = 1;
        headset_->Profile()[33 + 1] = 3;  // mode code 3: static
        headset_->Profile()[33 + 2] = 4;
        headset_->Profile()[33 + 3] = 1;  // device speed 1: speed 3 on the page
        headset_->Profile()[33 + 6] = 0x40;
    }
    CTessaronHS6533Device& page = Page();
    page.OnDeviceConnected();  // the profile's light, then the light thread
    page.OnDeviceSyncRequest();
    ASSERT_EQ(main_.Count(WM_DEVICE_PROFILE_MSG), 1);
    EXPECT_EQ(main_.messages.back().wParam, 1u);
    EXPECT_EQ(page.GetSettings()[1], 3);
    EXPECT_EQ(page.GetSettings()[3], 3);

    LightInfo info = page.GetLightSettings();
    info.brightness = 4;
    info.multiColor = 0;
    info.red = 0x40, info.green = 0x20, info.blue = 0x10;
    info.mode = 3;
    info.speed = 3;
    page.SetLightSettings(info);
    page.SaveProfile();
    page.ApplyLightSettings();
    // The thread waits a millisecond between turns: each step of the clock lets it take one.
    HoldTicker(true);
    const uint32_t expected = LightEngine::PackEntry(0x40, 0x20, 0x10, 255);
    for (int step = 0; step < 200 && page.GetLedColor(12) != expected; ++step) {
        const uint64_t waits = clock_.WaitsBegun();
        clock_.Advance(1);
        while (clock_.WaitsBegun() == waits) {
            std::this_thread::yield();
        }
    }
    HoldTicker(false);
    EXPECT_EQ(page.GetLedColor(12), expected);

    ASSERT_EQ(page.SendDeviceSettings(0, 0, 1, 0, 0), 1);
    const std::vector<uint8_t> memory = HeadsetMemory();
    EXPECT_EQ(memory[1], 3) << "the code of mode 3";
    EXPECT_EQ(memory[3], 1) << "speed 3 goes as 1";
    EXPECT_EQ(memory[6], 0x40);
    EXPECT_EQ(page.GetSettings()[3], 3) << "the page keeps its own form";
}

}  // namespace
}  // namespace headset_test
