// Synchronised lighting across the open devices that take part, on the virtual clock.

#include <gtest/gtest.h>

#include "DeviceManagerFixture.h"
#include "ondrel/device_io/CSyncLightThread.h"
#include "ondrel/device_model/LightTables.h"

namespace device_manager_test {
namespace {

// Packs a colour and level as the devices hold them: red in the low byte, then green, blue, and
// the level on top. {0xFF, 0x40, 0} at level L gives 0x40FF plus L in the top byte. The level is
// widened before its shift, since one of 0x80 or more would overflow a signed int.
uint32_t Word(LedColour c, uint8_t level) {
    return c.red | c.green << 8 | c.blue << 16 | static_cast<uint32_t>(level) << 24;
}

class SyncLightTest : public DeviceManagerFixture {
protected:
    SyncLightTest() {
        host_.Plug(devsim::MakeKeyboardModel(
            std::make_shared<devsim::VendorDevice>(devsim::KeyboardSetup(0, 0))));
        host_.Plug(devsim::MakeWiredMouseModel(Mouse(0x225A)));
        Pass();
        keyboard_ = Entry(0)->GetDevice();
        mouse_ = Entry(1)->GetDevice();
        closed_ = Entry(4)->GetDevice();  // not plugged in: its channel stays closed
        // The closed device gets the flag too, so its closed channel is the one thing that can
        // keep it out of the lighting.
        for (CTessaronUSBDevice* device : {keyboard_, mouse_, closed_}) {
            device->CommandChannel().SetLightSync(1);
        }
        for (int led = 0; led < closed_->GetLedCount(); ++led) {
            closed_->SetLedColor(led, kUntouched);
        }
    }

    // One counted tick: 2 ms on and one turn.
    void Tick() {
        // Time moves first, so that the turn already sees the new time.
        clock_.Advance(2);
        sync_.RunTurn();
    }
    // The colour word every LED of the device shows, or 1 when they differ.
    static uint32_t CommonWord(CTessaronUSBDevice* device) {
        const uint32_t first = device->GetLedColor(0);
        for (int led = 1; led < device->GetLedCount(); ++led) {
            if (device->GetLedColor(led) != first) {
                // 1 is no word these tests expect, so a mixed device fails a comparison with an
                // expected colour.
                return 1;
            }
        }
        return first;
    }

    // In Word's layout this is red 4, green 3, blue 2, level 1: distinct from both the 0 of the
    // off effect and the 1 of CommonWord.
    static constexpr uint32_t kUntouched = 0x01020304;
    CSyncLightThread sync_{*manager_};
    CTessaronUSBDevice* keyboard_ = nullptr;
    CTessaronUSBDevice* mouse_ = nullptr;
    CTessaronUSBDevice* closed_ = nullptr;
};

TEST_F(SyncLightTest, EveryLedOfEveryOpenDeviceShowsTheSameWordAndClosedOnesNone) {
    SyncLightSettings s;
    s.effectType = 1;  // static
    s.brightness = 4;
    s.speed = 4;
    s.red = 0xFF;
    s.green = 0x40;
    sync_.SetSettings(s);
    sync_.RunTurn();
    Tick();
    // Blue is never set above, so the 0 here counts on the default in SyncLightSettings.
    const uint32_t expected = Word({0xFF, 0x40, 0}, light_tables::BrightnessLevel(4));
    EXPECT_EQ(CommonWord(mouse_), expected);
    EXPECT_EQ(CommonWord(keyboard_), expected) << "170 keyboard LEDs as the 15 of the mouse";
    EXPECT_EQ(CommonWord(closed_), kUntouched) << "a closed channel takes no colours";

    // Breathing in several colours: whatever the step, the devices stay in step.
    s.effectType = 0;
    s.multicolour = 1;
    sync_.SetSettings(s);
    for (int i = 0; i < 40; ++i) {
        Tick();
        ASSERT_EQ(CommonWord(mouse_), CommonWord(keyboard_));
        // Needed beside the line above: two devices with mixed LEDs would both give 1 and compare
        // equal.
        ASSERT_NE(CommonWord(mouse_), 1u);
    }
    EXPECT_EQ(CommonWord(closed_), kUntouched);

    // Off writes colour 0 at level 0.
    s.effectType = 4;
    sync_.SetSettings(s);
    Tick();
    EXPECT_EQ(CommonWord(mouse_), 0u);
    EXPECT_EQ(CommonWord(keyboard_), 0u);
}

TEST_F(SyncLightTest, NothingTakesPartWithoutAFlagOnAnOpenChannel) {
    keyboard_->CommandChannel().SetLightSync(0);
    mouse_->CommandChannel().SetLightSync(0);
    for (int led = 0; led < mouse_->GetLedCount(); ++led) {
        mouse_->SetLedColor(led, kUntouched);
    }
    SyncLightSettings s;
    // The off effect would write 0 to any device that took part, so kUntouched surviving the turns
    // shows that none did.
    s.effectType = 4;
    s.speed = 4;
    sync_.SetSettings(s);
    EXPECT_EQ(sync_.RunTurn(), CSyncLightThread::kIdleWaitMs);
    Tick();
    Tick();
    EXPECT_EQ(CommonWord(mouse_), kUntouched) << "nothing was written";
    // The flag alone brings the device back: the next turn asks for the shorter wait without new
    // settings.
    mouse_->CommandChannel().SetLightSync(1);
    EXPECT_EQ(sync_.RunTurn(), CSyncLightThread::kTurnWaitMs);
}

TEST_F(SyncLightTest, ColourCycleAtSpeedZeroStepsUpwardsEveryEightTicks) {
    SyncLightSettings s;
    s.effectType = 3;
    s.brightness = 2;
    s.speed = 0;
    s.direction = 0;  // the cycle goes up all the same
    sync_.SetSettings(s);
    sync_.RunTurn();
    // The first turn above is not counted. Step 1 shows at tick 8, step 2 at tick 16 and step 3 at
    // tick 24, that is 16 ms apart; the seventh tick of each round must not show the new colour
    // yet.
    for (unsigned step = 1; step <= 3; ++step) {
        for (int tick = 0; tick < 7; ++tick) {
            Tick();
        }
        EXPECT_NE(CommonWord(mouse_), Word(light_tables::Wheel(step), light_tables::BrightnessLevel(2)));
        Tick();
        EXPECT_EQ(CommonWord(mouse_), Word(light_tables::Wheel(step), light_tables::BrightnessLevel(2)));
    }
}

TEST_F(SyncLightTest, BlinkAtSpeedZeroTogglesEvery1600Ms) {
    SyncLightSettings s;
    s.effectType = 2;
    s.brightness = 4;
    s.speed = 0;
    s.blue = 0xFF;
    sync_.SetSettings(s);
    sync_.RunTurn();
    const uint32_t on = Word({0, 0, 0xFF}, light_tables::BrightnessLevel(4));
    std::vector<std::pair<uint64_t, bool>> changes;  // time of each change, on or off
    uint32_t last = CommonWord(mouse_);
    const uint64_t start = clock_.NowMs();
    // Changes at most 1616 ms apart put the third by 4848 ms if the first is no later than that,
    // so 5000 ms is enough for the three asked for below.
    while (clock_.NowMs() - start < 5000) {
        Tick();
        const uint32_t now = CommonWord(mouse_);
        if (now != last) {
            changes.emplace_back(clock_.NowMs() - start, now == on);
            last = now;
        }
    }
    ASSERT_GE(changes.size(), 3u);
    // Starts at 1 because only gaps between two seen changes are measured; the time up to the
    // first change is not checked. The flags must alternate, so a change from one wrong colour to
    // another fails.
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_NE(changes[i].second, changes[i - 1].second);
        const uint64_t gap = changes[i].first - changes[i - 1].first;
        EXPECT_GE(gap, 1600u);
        EXPECT_LE(gap, 1600u + 16u) << "within one step of 8 ticks";
    }
}

TEST_F(SyncLightTest, ThreadRunsOnItsOwnAndStopsWithinItsBound) {
    // The other tests call RunTurn themselves; here the turns are left to the thread that Start
    // creates.
    ASSERT_TRUE(sync_.Start());
    EXPECT_TRUE(sync_.Stop(CSyncLightThread::kStopBoundMs));
}

}  // namespace
}  // namespace device_manager_test
