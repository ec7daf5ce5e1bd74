/*
 * Drives LightEngine one frame at a time and compares the resulting LED colours and levels with
 * values worked out by hand. A test chooses settings, places the animation with SetPosition, calls
 * a frame method and reads the packed LED entries back. The frame methods step the position before
 * they draw, so a test that wants step 63 of an upward run sets 62. The clock and the random
 * source are replaced for the whole fixture, which makes blink periods, list timings and random
 * colours repeatable.
 */
#include "ondrel/device_model/LightEngine.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Random.h"

namespace {

struct Rgbl {
    int red, green, blue, level;
    bool operator==(const Rgbl&) const = default;
};

// Has to sit in the namespace of Rgbl, where GoogleTest finds it by argument lookup; without it a
// failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgbl& c) {
    return out << "(" << c.red << "," << c.green << "," << c.blue << " @" << c.level << ")";
}

class LightEngineTest : public ::testing::Test {
protected:
    LightEngineTest() : clockOverride_(clock_), randomOverride_(random_) { engine_.SetLedCount(15); }

    // Unpacks an entry: red is in the lowest byte, then green and blue, with the level in the
    // highest byte.
    Rgbl Led(int i) const {
        const uint32_t e = engine_.GetLedColor(i);
        return {int(e & 0xFF), int((e >> 8) & 0xFF), int((e >> 16) & 0xFF), int(e >> 24)};
    }
    // Brightness is an index: 0 to 4 come out as the levels 0, 80, 135, 195 and 255. Direction 1
    // moves the position up and 0 down. The default colour has three different channels, so a
    // swapped pair would show.
    void Settings(uint8_t mode, uint8_t brightness, uint8_t speed, uint8_t direction, uint8_t multi,
                  uint8_t r = 200, uint8_t g = 100, uint8_t b = 50) {
        LightInfo info{};
        info.mode = mode;
        info.brightness = brightness;
        info.speed = speed;
        info.direction = direction;
        info.multiColor = multi;
        info.red = r;
        info.green = g;
        info.blue = b;
        engine_.SetSettings(info);
    }
    void ExpectAll(const Rgbl& expected) {
        for (int i = 0; i < engine_.GetLedCount(); ++i) {
            // ASSERT leaves this helper at the first wrong LED, but the calling test goes on.
            ASSERT_EQ(Led(i), expected) << "LED " << i;
        }
    }

    // The order of these members matters: an override is built after the source it installs and
    // destroyed before it, and the engine, declared last, lives entirely within both overrides.
    platform::VirtualClock clock_{100000};
    platform::ScopedClockOverride clockOverride_;
    platform::SeededRandom random_{7};
    platform::ScopedRandomOverride randomOverride_;
    LightEngine engine_;
};

// Arguments are direction, limit, current value and step. Reaching the limit going up gives 0, and
// going below 0 gives limit - 1. A value already past the limit is pulled back in: 150 with limit
// 128 goes down to 127, and 200 goes up to 0.
TEST_F(LightEngineTest, StepWrapWrapsBothWays) {
    struct Case { bool up; uint8_t limit, current, step, expected; };
    const Case cases[] = {{true, 128, 127, 1, 0},  {false, 128, 0, 1, 127}, {false, 192, 0, 1, 191},
                          {true, 192, 10, 1, 11},  {false, 128, 150, 1, 127}, {true, 128, 200, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(LightEngine::StepWrap(c.up, c.limit, c.current, c.step), c.expected)
            << int(c.current) << " limit " << int(c.limit);
    }
}

// A breath has 128 steps, and its second half mirrors the first: step p uses the curve value of
// 127 - p. The level is curve * brightness >> 8, so full on full is 255 * 255 >> 8 = 254, and 36 *
// 135 >> 8 = 18.
TEST_F(LightEngineTest, BreathingFollowsTheCurveAndBrightness) {
    Settings(2, 4, 0, 1, 0);
    engine_.SetPosition(62);
    EXPECT_EQ(engine_.LightFrameBreathing(), 15);
    ExpectAll({200, 100, 50, 254});  // curve[63] = 255, at 255
    engine_.LightFrameBreathing();
    ExpectAll({200, 100, 50, 254});  // curve[64] mirrors curve[63]
    Settings(2, 2, 0, 1, 0);
    engine_.SetPosition(20);
    engine_.LightFrameBreathing();
    ExpectAll({200, 100, 50, 18});  // curve[21] = 36, at 135
}

// The colour moves on when an upward run wraps to 0, not when a downward run wraps from 0 to 127,
// so the index stays at 0.
TEST_F(LightEngineTest, BreathingDownWrapsToTheTopWithoutAColourStep) {
    Settings(2, 0, 0, 0, 1);
    engine_.SetPosition(0);
    engine_.LightFrameBreathing();
    EXPECT_EQ(engine_.Position(), 127);
    EXPECT_EQ(engine_.ColourIndex(), 0);
    ExpectAll({255, 1, 0, 0});  // brightness index 0 is dark
}

TEST_F(LightEngineTest, MulticolourBreathingShowsTwelveColoursPerCycle) {
    Settings(2, 4, 0, 1, 1);
    std::vector<int> seen;
    // One breath takes 128 frames and moves the colour by 16 of the wheel's 192 entries, so 12
    // breaths return to index 0. The wrapped index is recorded as the last value.
    for (int frame = 0; frame < 12 * 128; ++frame) {
        engine_.LightFrameBreathing();
        if (engine_.Position() == 0) {
            seen.push_back(engine_.ColourIndex());
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 0}));
    // At the top of the next breath, wheel[0] at full curve.
    engine_.SetPosition(62);
    engine_.LightFrameBreathing();
    ExpectAll({255, 1, 0, 254});
}

TEST_F(LightEngineTest, BreathingPresetsStepThroughTheFourPresets) {
    Settings(7, 4, 0, 1, 0);
    // The next frame wraps to step 0, where the curve is dark, so the change of colour happens at
    // level 0 and shows as the breath rises.
    engine_.SetPosition(127);
    engine_.LightFrameBreathingPresets();
    EXPECT_EQ(engine_.ColourIndex(), 1);
    ExpectAll({0, 255, 0, 0});
    engine_.SetPosition(62);
    engine_.LightFrameBreathingPresets();
    ExpectAll({0, 255, 0, 254});
}

TEST_F(LightEngineTest, StaticAndOff) {
    // The multicolour flag is set, yet the static frame shows the colour of the settings. Its
    // level is the brightness itself, with no curve applied, hence 255 rather than 254 at the top.
    Settings(3, 3, 0, 0, 1, 10, 20, 30);
    engine_.LightFrameStatic();
    ExpectAll({10, 20, 30, 195});
    Settings(3, 9, 0, 0, 0, 10, 20, 30);  // a brightness index out of range is the brightest
    engine_.LightFrameStatic();
    ExpectAll({10, 20, 30, 255});
    engine_.LightFrameOff();
    ExpectAll({0, 0, 0, 0});
}

TEST_F(LightEngineTest, ColourCycleWrapsAroundTheWheel) {
    // The cycle takes its colours from the wheel even with the multicolour flag off; the red,
    // green and blue of the settings are not used.
    Settings(1, 1, 0, 1, 0);
    engine_.SetPosition(190);
    engine_.LightFrameColorCycle();
    ExpectAll({255, 0, 0, 80});  // wheel[191]
    engine_.LightFrameColorCycle();
    ExpectAll({255, 1, 0, 80});  // wheel[0]
    Settings(1, 1, 0, 0, 0);
    engine_.LightFrameColorCycle();
    ExpectAll({255, 0, 0, 80});  // down from 0: wheel[191]
}

TEST_F(LightEngineTest, BlinkTogglesAtTheSpeedsPeriod) {
    // The period is the time between two toggles, so a full on and off takes twice as long. A
    // toggle is due once the period has fully passed: 1599 ms is too early at speed 0, and 1600 ms
    // is enough.
    struct Case { uint8_t speed; uint32_t periodMs; };
    for (const Case c : {Case{0, 1600}, Case{4, 200}}) {
        // A new engine per case starts dark at position 0. It still runs on the fixture's clock,
        // because the override is not tied to engine_.
        LightEngine engine;
        engine.SetLedCount(3);
        LightInfo info{};
        info.speed = c.speed;
        info.brightness = 4;
        info.multiColor = 1;
        engine.SetSettings(info);
        engine.LightFrameBlink();  // the first frame toggles on: wheel[16]
        EXPECT_EQ(engine.GetLedColor(2), LightEngine::PackEntry(255, 81, 0, 255));
        clock_.Advance(c.periodMs - 1);
        engine.LightFrameBlink();
        EXPECT_EQ(engine.GetLedColor(2), LightEngine::PackEntry(255, 81, 0, 255));
        clock_.Advance(1);
        engine.LightFrameBlink();
        EXPECT_EQ(engine.GetLedColor(2), 0u) << "speed " << int(c.speed);
        // The position moves by 16 at both toggles, including the one that turns the LEDs off: 0
        // to 16 when lit, then 32 when dark.
        EXPECT_EQ(engine.Position(), 32);
    }
}

TEST_F(LightEngineTest, BlinkPresetsShowThePresetColours) {
    Settings(8, 2, 4, 0, 0);
    engine_.SetPosition(3);
    engine_.LightFrameBlinkPresets();  // on, position 3 -> 0
    ExpectAll({0, 255, 180, 135});
    clock_.Advance(200);
    engine_.LightFrameBlinkPresets();
    ExpectAll({0, 0, 0, 0});
}

TEST_F(LightEngineTest, MouseWaveRunsOverTheSevenColumns) {
    // Neighbouring columns are 7 wheel steps apart: with c = 2, column 1 shows 2 + 7 = 9 and
    // column 6 shows 2 + 6 * 7 = 44. LEDs 0 and 13 share column 0.
    Settings(0, 4, 0, 1, 1);
    engine_.SetPosition(0);
    engine_.MouseWaveFrame();  // position 1, c = 2
    EXPECT_EQ(Led(0), (Rgbl{255, 5, 0, 255}));
    EXPECT_EQ(Led(13), (Rgbl{255, 5, 0, 255}));
    EXPECT_EQ(Led(12), (Rgbl{255, 32, 0, 255}));  // column 1: wheel[9]
    EXPECT_EQ(Led(7), (Rgbl{104, 255, 0, 255}));   // column 6: wheel[44]
    engine_.SetPosition(190);
    engine_.MouseWaveFrame();  // position 191, c wraps to 0
    EXPECT_EQ(Led(0), (Rgbl{255, 1, 0, 255}));
    EXPECT_EQ(Led(1), (Rgbl{255, 22, 0, 255}));  // wheel[7]

    // One colour runs over a shorter curve of 96 steps, which starts 16 entries into the breathing
    // curve, so step 7 is curve[23]. The level is then 42 * 255 >> 8 = 41.
    Settings(0, 4, 0, 1, 0, 9, 8, 7);
    engine_.SetPosition(94);
    engine_.MouseWaveFrame();  // position 95, c = 0: short curve[0] = 22
    EXPECT_EQ(Led(0), (Rgbl{9, 8, 7, 21}));
    EXPECT_EQ(Led(1), (Rgbl{9, 8, 7, 41}));  // short curve[7] = curve[23] = 42
}

TEST_F(LightEngineTest, MousePatternsSkipLedsTheDeviceLacks) {
    // With 10 LEDs, the pattern's LEDs 12, 13 and 14 do not exist and must stay untouched. The
    // check of LED 6 at the end shows that the frames did draw something.
    engine_.SetLedCount(10);
    Settings(0, 4, 0, 1, 1);
    engine_.MouseWaveFrame();
    engine_.MouseRingFrame();
    for (int led : {10, 11, 12, 13, 14}) {
        EXPECT_EQ(engine_.GetLedColor(led), 0u);
    }
    EXPECT_NE(engine_.GetLedColor(6), 0u);
}

TEST_F(LightEngineTest, MouseRingLightsAndDecaysColumns) {
    Settings(5, 4, 0, 1, 0, 100, 100, 100);
    // The frame first turns the ring, moving this mark to entry 1, which lights column 0. The
    // decay follows in the same frame, so 255 is already 215 when shown, and 215 * 255 >> 8 = 214.
    engine_.SetRingEntry(0, 1);
    engine_.MouseRingFrame();
    EXPECT_EQ(engine_.RingEntry(1), 1);
    EXPECT_EQ(Led(0), (Rgbl{100, 100, 100, 214}));  // 255 decayed to 215
    EXPECT_EQ(Led(1).level, 0);
    engine_.MouseRingFrame();
    EXPECT_EQ(Led(0).level, 175 * 255 >> 8);
    EXPECT_EQ(Led(12).level, 214);
}

// In multicolour every column moves the wheel position on by 12, also while the leading edge
// is lit; a lit edge only makes each column keep the colour its first LED shows.
TEST_F(LightEngineTest, MouseRingInMulticolourStepsEveryColumnAndALitEdgeKeepsOnlyTheColour) {
    Settings(5, 4, 0, 1, 1);
    engine_.SetRingEntry(0, 1);  // the edge (level entry 0 with the direction set) lights up
    engine_.SetLedColor(0, LightEngine::PackEntry(10, 20, 30, 0));
    engine_.SetLedColor(1, LightEngine::PackEntry(40, 50, 60, 0));
    engine_.MouseRingFrame();
    EXPECT_EQ(engine_.Position(), 1 + 7 * 12);
    EXPECT_EQ(Led(0), (Rgbl{10, 20, 30, 214}));
    EXPECT_EQ(Led(13), (Rgbl{10, 20, 30, 214})) << "the column's second LED takes it too";
    EXPECT_EQ(Led(1), (Rgbl{40, 50, 60, 0}));

    // With the edge dark the columns take the wheel at the positions reached.
    engine_.ClearLightBuffers();
    engine_.SetPosition(0);
    engine_.MouseRingFrame();
    EXPECT_EQ(engine_.Position(), 1 + 7 * 12);
    EXPECT_EQ(Led(0), (Rgbl{255, 57, 0, 0}));   // column 0: wheel[13]
    EXPECT_EQ(Led(7), (Rgbl{0, 255, 129, 0}));  // column 6 (LEDs 6, 14, 7): wheel[85]
}

TEST_F(LightEngineTest, RandomFadeRestartsOnlyInItsMode) {
    // A restart request has no effect outside mode 6: the fade state stays at 0. It must not draw
    // random numbers either, or the sequence compared below would be shifted.
    Settings(3, 4, 0, 0, 1);
    engine_.RequestRandomFadeRestart();
    engine_.MouseRandomFadeFrame();
    EXPECT_EQ(engine_.FadeState(0), 0);

    Settings(6, 4, 0, 0, 1);
    engine_.RequestRandomFadeRestart();
    engine_.MouseRandomFadeFrame();
    // A second generator with the fixture's seed repeats its sequence, so this holds while the
    // engine draws one number per LED, in LED order, and nothing has drawn before.
    platform::SeededRandom same(7);
    for (int i = 0; i < 15; ++i) {
        const LedColour c = light_tables::Wheel(same.Next(192));
        EXPECT_EQ(Led(i), (Rgbl{c.red, c.green, c.blue, 254})) << i;
        EXPECT_EQ(engine_.FadeState(i), 2);
    }
    engine_.MouseRandomFadeFrame();
    EXPECT_EQ(Led(0).level, 240 * 255 >> 8);
    // The first step took the level from 255 to 240; at that pace 16 more frames reach 0, so 20
    // are enough.
    for (int frame = 0; frame < 20; ++frame) {
        engine_.MouseRandomFadeFrame();
    }
    EXPECT_EQ(Led(0).level, 0);
}

TEST_F(LightEngineTest, DecayFollowsTheModesRules) {
    struct Case { int mode; std::vector<int> levels; };
    // The first number is the starting level and the others are expected after one call each. The
    // steps shrink as the LED darkens: mode 0 takes off 40, then 30, 15, 8 and finally 1.
    const Case cases[] = {{29, {150, 105, 75, 55, 45, 35}},
                          {0, {200, 160, 120, 90, 60, 45, 30, 22, 14, 13}},
                          {5, {40, 30, 22, 14, 13}}};
    for (const Case& c : cases) {
        engine_.SetLevelEntry(3, static_cast<uint8_t>(c.levels[0]));
        for (size_t k = 1; k < c.levels.size(); ++k) {
            engine_.DecayLedLevel(3, c.mode);
            EXPECT_EQ(engine_.LevelEntry(3), c.levels[k]) << "mode " << c.mode << " step " << k;
        }
    }
    engine_.DecayLedLevel(170, 0);  // outside the table: nothing
}

TEST_F(LightEngineTest, RingRotations) {
    for (int i = 0; i < 8; ++i) engine_.SetRingEntry(i, static_cast<uint8_t>(i + 1));
    engine_.RotateLedRing(8, true);
    std::vector<int> ring;
    for (int i = 0; i < 9; ++i) ring.push_back(engine_.RingEntry(i));
    // Turning forward brings the last of the eight entries to the front. The ninth entry is read
    // as well, to show that a turn of eight leaves it alone.
    EXPECT_EQ(ring, (std::vector<int>{8, 1, 2, 3, 4, 5, 6, 7, 0}));
    engine_.RotateLedRing(8, false);
    engine_.RotateLedRing(8, false);
    ring.clear();
    for (int i = 0; i < 8; ++i) ring.push_back(engine_.RingEntry(i));
    // The first backward turn undoes the forward one, and the second moves the 1 from the front to
    // the end of the eight.
    EXPECT_EQ(ring, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 1}));
    engine_.RotateLedRing(40, true);  // limited to the ring
    // The whole ring turns now, so entry 0 receives the 0 from the ring's far end, not the 1 that
    // closed the group of eight.
    EXPECT_EQ(engine_.RingEntry(0), 0);
    EXPECT_EQ(engine_.RingEntry(1), 2);
    engine_.ApplyRingLevelsToLeds();
    // A non-zero ring entry means fully lit whatever its value: the 2 in entry 1 gives 255.
    EXPECT_EQ(engine_.LevelEntry(1), 255);
    EXPECT_EQ(engine_.LevelEntry(0), 0);
}

// These frames take the position from the caller. Direction is the reverse of the one in the
// settings: 0 steps up and 1 steps down. Neighbouring LEDs are 12 wheel steps apart, so from 191
// LED 1 shows 191 + 12 - 192 = 11.
TEST_F(LightEngineTest, EntryFrames) {
    LedEffect effect{};
    effect.brightness = 4;
    effect.multiColor = 1;
    engine_.FillWaveFrame(effect, 191);  // start wraps to 0
    EXPECT_EQ(Led(0), (Rgbl{255, 1, 0, 255}));
    EXPECT_EQ(Led(1), (Rgbl{255, 50, 0, 255}));  // wheel[12]
    effect.direction = 1;
    engine_.FillWaveFrame(effect, 0);  // start 191
    EXPECT_EQ(Led(0), (Rgbl{255, 0, 0, 255}));
    EXPECT_EQ(Led(1), (Rgbl{255, 44, 0, 255}));  // wheel[11]
    effect = {};
    effect.brightness = 4;
    effect.red = 50;
    engine_.FillWaveFrame(effect, 100);  // start 101, inside the 96-step curve: 5
    EXPECT_EQ(Led(0), (Rgbl{50, 0, 0, 35}));  // curve[21] = 36
    engine_.FillStaticFrame(effect);
    ExpectAll({50, 0, 0, 255});
    engine_.FillWheelFrame(effect, 63);
    ExpectAll({0, 255, 0, 255});
}

// Builds a list entry at full brightness with a single colour. Mode numbers have their own meaning
// in a list: 5 runs the wheel here, while the ring test uses 5 in its settings.
LedEffect Step(uint8_t mode, uint8_t red, int32_t timeMs, uint8_t speed = 4) {
    LedEffect e{};
    e.mode = mode;
    e.brightness = 4;
    e.speed = speed;
    e.red = red;
    e.time = timeMs;
    return e;
}

TEST_F(LightEngineTest, CustomListPlaysEachEntryForItsTime) {
    engine_.SetCustomEffects({Step(1, 10, 1000), Step(1, 20, 500)});
    std::vector<std::pair<int, int>> changes;  // (ms since start, red shown)
    // No red value equals -1, so the first colour is recorded at 0 ms like a change.
    int shown = -1;
    // 3200 ms covers two rounds of the list, which starts over after its last entry. The call
    // comes before the clock moves, so ms is the time the engine sees.
    for (int ms = 0; ms <= 3200; ++ms) {
        engine_.RunCustomEffects();
        if (Led(0).red != shown) {
            shown = Led(0).red;
            changes.emplace_back(ms, shown);
        }
        clock_.Advance(1);
    }
    // Each entry ends at the first call more than its time after it began: the first is
    // shown for 1002 ms, the second for 501 ms.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{
                           {0, 10}, {1002, 20}, {1503, 10}, {2504, 20}, {3005, 10}}));
}

TEST_F(LightEngineTest, CustomListWheelAtTopSpeedStepsEveryCall) {
    // The long time keeps the entry from ending. The clock stands still here, so the steps come
    // from the calls alone, and the first call already shows wheel[1].
    engine_.SetCustomEffects({Step(5, 0, 100000)});
    engine_.RunCustomEffects();
    ExpectAll({255, 3, 0, 255});  // wheel[1]
    engine_.RunCustomEffects();
    ExpectAll({255, 5, 0, 255});  // wheel[2]
}

TEST_F(LightEngineTest, EmptyCustomListIsDark) {
    Settings(3, 4, 0, 0, 0);
    // Lights the LEDs first, so the dark result shows that an empty list clears them and does not
    // merely leave them as they were.
    engine_.LightFrameStatic();
    engine_.SetCustomEffects({});
    engine_.RunCustomEffects();
    ExpectAll({0, 0, 0, 0});
}

TEST_F(LightEngineTest, PerLedRecordsAreBoundedByTheLedCount) {
    std::vector<LightInfo> records(200);
    // Gives 200 records to 15 LEDs, with brightness up to 6 and speed up to 8, both past the
    // highest index of 4. The 3000 timed turns run modes 0 to 4 with such values, which must not
    // reach outside a table.
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].mode = static_cast<uint8_t>(i % 5);
        records[i].brightness = static_cast<uint8_t>(i % 7);
        records[i].speed = static_cast<uint8_t>(i % 9);
        records[i].multiColor = static_cast<uint8_t>(i % 2);
        records[i].red = 77;
        records[i].setFlag = 1;
    }
    engine_.SetLedEffects(records);
    EXPECT_EQ(engine_.LedEffects().size(), 15u);
    for (int turn = 0; turn < 3000; ++turn) {
        engine_.ApplyCustomEffects();
        clock_.Advance(1);
    }
    // Record 1 is static, record 4 off: they hold whatever the frame below shows.
    EXPECT_EQ(Led(1), (Rgbl{77, 0, 0, 80}));
    EXPECT_EQ(Led(4), (Rgbl{0, 0, 0, 0}));
    EXPECT_EQ(engine_.GetLedColor(15), 0u);
}

TEST_F(LightEngineTest, PerLedBreathingColourStopsAtTheWheelsEnd) {
    LightInfo record{};
    record.mode = 0;
    record.speed = 4;  // phase + 8: a breath every 16 steps
    record.brightness = 4;
    record.multiColor = 1;
    record.setFlag = 1;
    engine_.SetLedEffects({record});
    // Runs 200 breaths, more than the wheel has colours. The colour must then rest on the last
    // entry; had it wrapped as in LightFrameBreathing, wheel[0] would show a green of 1.
    for (int step = 0; step < 16 * 200; ++step) {
        engine_.ApplyCustomEffects();
    }
    engine_.ApplyCustomEffects();
    EXPECT_EQ(Led(0).red, 255);
    EXPECT_EQ(Led(0).green, 0);
    EXPECT_EQ(Led(0).blue, 0);  // wheel[191]
}

}  // namespace
