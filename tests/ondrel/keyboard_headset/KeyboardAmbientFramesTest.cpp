// Frames of the keyboard's ambient light modes, step by step, against values worked out by hand
// from the light tables: the colour wheel (ramps R and F), the curves, the brightness levels
// 0, 80, 135, 195, 255 and the keyboard's geometry. "B x v" below is (B * v) >> 8.

#include "KeyboardLightFixture.h"

namespace keyboard_light_test {
namespace {

using Source = KeyboardLightEffects::SettingsSource;

const Rgbl kSentinel = {9, 8, 7, 77};

TEST_F(KeyboardLightTest, ColumnWaveWalksTheWheelOneColumnAtATime) {
    struct Case {
        const char* name;
        uint8_t direction;
        uint8_t startStep;
        uint8_t endStep;
        Rgbl column0, column1, column2Top, column22;
    };
    // c = step + 1 for column 0, then 7 more per column.
    const Case cases[] = {
        {"up from 0",
         1,
         0,
         1,
         {255, 5, 0, 255},
         {255, 32, 0, 255},
         {255, 81, 0, 255},
         {213, 0, 255, 255}},  // wheel 2, 9, 16, 156
        {"down wraps to 191",
         0,
         0,
         191,
         {255, 1, 0, 255},
         {255, 22, 0, 255},
         {255, 65, 0, 255},
         {188, 0, 255, 255}},  // wheel 0, 7, 14, 154
        {"up wraps to 0",
         1,
         191,
         0,
         {255, 3, 0, 255},
         {255, 26, 0, 255},
         {255, 73, 0, 255},
         {200, 0, 255, 255}},  // wheel 1, 8, 15, 155
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings({.mode = 1, .direction = c.direction, .multiColor = 1});
        FillFrame(kSentinel);
        engine_.SetPosition(c.startStep);
        Frames(1, 1);
        EXPECT_EQ(engine_.Position(), c.endStep);
        for (int led : {120, 121, 122, 123, 124}) {
            EXPECT_EQ(Led(led), c.column0) << "LED " << led;
        }
        EXPECT_EQ(Led(105), c.column1);
        EXPECT_EQ(Led(0), c.column2Top);
        EXPECT_EQ(Led(131), c.column22);
        EXPECT_EQ(Led(150), kSentinel);  // no key: the wave leaves it
    }
}

TEST_F(KeyboardLightTest, ColumnWaveInOneColourBreathesAcrossTheColumns) {
    Settings({.mode = 1, .brightness = 2, .direction = 1});
    Frames(1, 1);
    // k = 2, 9, 2 + 154 = 156 -> 60 of the 96-step curve: 27, 49, 176; at B = 135.
    EXPECT_EQ(Led(124), (Rgbl{200, 100, 50, 14}));
    EXPECT_EQ(Led(63), (Rgbl{200, 100, 50, 25}));
    EXPECT_EQ(Led(118), (Rgbl{200, 100, 50, 92}));
}

TEST_F(KeyboardLightTest, ColumnGradientStepsTwoWheelEntriesOrSevenFlashStepsPerColumn) {
    Settings({.mode = 2, .direction = 1, .multiColor = 1});
    Frames(2, 1);
    EXPECT_EQ(Led(120), (Rgbl{255, 3, 0, 255}));   // wheel 1
    EXPECT_EQ(Led(21), (Rgbl{255, 7, 0, 255}));    // wheel 3
    EXPECT_EQ(Led(131), (Rgbl{94, 255, 0, 255}));  // wheel 45

    // One colour: the counter wraps at 128; flash curve at k = 1, 8, 155 - 128 = 27.
    Settings({.mode = 2, .direction = 1});
    engine_.SetPosition(0);
    Frames(2, 1);
    EXPECT_EQ(Led(120), (Rgbl{200, 100, 50, 3}));    // 255 x 4
    EXPECT_EQ(Led(21), (Rgbl{200, 100, 50, 76}));    // 255 x 77
    EXPECT_EQ(Led(131), (Rgbl{200, 100, 50, 233}));  // 255 x 234
    Settings({.mode = 2, .direction = 0});
    engine_.SetPosition(0);
    Frames(2, 1);
    EXPECT_EQ(engine_.Position(), 127);
    EXPECT_EQ(Led(120), (Rgbl{200, 100, 50, 0}));  // flash 127 = 0
    EXPECT_EQ(Led(21), (Rgbl{200, 100, 50, 44}));  // k = 6: 255 x 45
}

TEST_F(KeyboardLightTest, SerpentineWaveFollowsTheWalk) {
    Settings({.mode = 3, .direction = 1, .multiColor = 1});
    FillFrame(kSentinel);
    Frames(3, 1);
    EXPECT_EQ(Led(15), (Rgbl{255, 3, 0, 255}));    // first of the walk: wheel 1
    EXPECT_EQ(Led(14), (Rgbl{255, 18, 0, 255}));   // wheel 6
    EXPECT_EQ(Led(0), (Rgbl{0, 255, 50, 255}));    // 16th: wheel 76
    EXPECT_EQ(Led(77), (Rgbl{109, 0, 255, 255}));  // 107th: 531 - 384 = wheel 147
    EXPECT_EQ(Led(16), kSentinel);                 // not on the walk

    Settings({.mode = 3, .direction = 0});
    engine_.SetPosition(0);
    Frames(3, 1);
    EXPECT_EQ(engine_.Position(), 95);
    EXPECT_EQ(Led(15), (Rgbl{200, 100, 50, 21}));  // curve96[95] = 22
    EXPECT_EQ(Led(14), (Rgbl{200, 100, 50, 32}));  // curve96[4] = 33
}

TEST_F(KeyboardLightTest, BreathingGivesEachColumnItsWheelColourAndIgnoresTheDirection) {
    Settings({.mode = 5, .brightness = 3, .direction = 1, .multiColor = 1});
    engine_.SetPosition(62);
    Frames(5, 1);
    // Curve 63 = 255 at B = 195: 194. Column c shows wheel 7c.
    EXPECT_EQ(Led(120), (Rgbl{255, 1, 0, 194}));   // column 0: wheel 0
    EXPECT_EQ(Led(1), (Rgbl{255, 129, 0, 194}));   // column 3: wheel 21
    EXPECT_EQ(Led(41), (Rgbl{188, 0, 255, 194}));  // column 22: wheel 154

    Settings({.mode = 5, .brightness = 4, .direction = 0});
    engine_.SetPosition(60);
    Frames(5, 1);
    EXPECT_EQ(engine_.Position(), 61);
    EXPECT_EQ(Led(50), (Rgbl{200, 100, 50, 240}));  // curve 61 = 241
    engine_.SetPosition(127);
    Frames(5, 1);
    EXPECT_EQ(engine_.Position(), 0);
    EXPECT_EQ(Led(50), (Rgbl{200, 100, 50, 0}));
}

TEST_F(KeyboardLightTest, StaticShowsRingColoursOrOneColourEverywhere) {
    Settings({.mode = 6, .brightness = 1, .multiColor = 1});
    FillFrame(kSentinel);
    Frames(6, 1);
    EXPECT_EQ(Led(51), (Rgbl{38, 0, 255, 80}));   // ring 0: wheel 138
    EXPECT_EQ(Led(30), (Rgbl{0, 2, 255, 80}));    // ring 1: wheel 126
    EXPECT_EQ(Led(125), (Rgbl{0, 255, 65, 80}));  // ring 5: wheel 78
    EXPECT_EQ(Led(41), (Rgbl{255, 18, 0, 80}));   // ring 11: wheel 6
    EXPECT_EQ(Led(16), kSentinel);

    Settings({.mode = 6, .brightness = 1});
    Frames(6, 1);
    EXPECT_EQ(Led(16), (Rgbl{200, 100, 50, 80}));
    EXPECT_EQ(Led(169), (Rgbl{200, 100, 50, 80}));
}

TEST_F(KeyboardLightTest, SparkleLightsSixPicksAndFadesEveryLed) {
    Settings({.mode = 10, .multiColor = 1});
    // Picks 0 -> walk 88 = LED 48, 51 -> walk 107 (no LED), 24 -> walk 104 = LED 75, LED 48
    // again, and two more picks without an LED; each real pick then draws its colour.
    random_.queue = {0, 10, 51, 24, 70, 0, 130, 51, 51};
    Frames(10, 1);
    EXPECT_EQ(random_.bounds, (std::vector<uint32_t>{104, 192, 104, 104, 192, 104, 192, 104, 104}));
    // 255 fades to 215 in the same frame: B x 215 = 214.
    EXPECT_EQ(Led(48), (Rgbl{5, 0, 255, 214}));   // the second pick's wheel 130
    EXPECT_EQ(Led(75), (Rgbl{0, 255, 18, 214}));  // wheel 70
    EXPECT_EQ(Led(0), (Rgbl{255, 1, 0, 0}));
    random_.fallback = 51;  // picks without an LED from here on
    Frames(10, 1);
    EXPECT_EQ(Level(48), 175);
}

TEST_F(KeyboardLightTest, ScatteredIndexesCycleEachKeyWithItsOwnOffset) {
    Settings({.mode = 11, .brightness = 2});
    effects_.StartMode(11, Source::Profile);
    struct Expect {
        int led;
        int index;
    };
    for (const Expect& e : {Expect{0, 33}, Expect{4, 165}, Expect{5, 6}, Expect{11, 12},
                            Expect{63, 192}, Expect{127, 192}, Expect{169, 42}}) {
        EXPECT_EQ(engine_.LedColourIndex(e.led), e.index) << "LED " << e.led;
    }
    Frames(11, 1);
    EXPECT_EQ(Led(0), (Rgbl{220, 255, 0, 135}));  // wheel 34
    EXPECT_EQ(Led(5), (Rgbl{255, 22, 0, 135}));   // wheel 7
    EXPECT_EQ(Led(63), (Rgbl{255, 1, 0, 135}));   // 193 wraps to wheel 0
}

TEST_F(KeyboardLightTest, RowWaveStepsTwentyFourWheelEntriesPerRow) {
    Settings({.mode = 12, .direction = 1, .multiColor = 0});  // wheel colours either way
    Frames(12, 1);
    EXPECT_EQ(Led(0), (Rgbl{255, 5, 0, 255}));     // row 0: wheel 2
    EXPECT_EQ(Led(21), (Rgbl{255, 188, 0, 255}));  // row 1: wheel 26
    EXPECT_EQ(Led(131), (Rgbl{0, 12, 255, 255}));  // row 5: wheel 122
}

TEST_F(KeyboardLightTest, ColumnFlashStartsEachColumnOnItsPhaseAndRunsTheFlashCurve) {
    Settings({.mode = 15, .multiColor = 1});
    FillFrame(kSentinel);
    effects_.StartMode(15, Source::Profile);
    struct Expect {
        int led, phase, index;
    };
    // LED 109 sits in columns 9 and 10, LED 116 in 19 and 20: the later column wins. LEDs 34 and
    // 95 take column 15's cells (phases 92 and 95 of the table). A column's cell 6 reads the next
    // column's first phase: LED 111 (column 12) starts at 192.
    for (const Expect& e :
         {Expect{105, 72, 0}, Expect{109, 60, 70}, Expect{116, 60, 140}, Expect{125, 92, 140},
          Expect{34, 90, 105}, Expect{95, 75, 105}, Expect{117, 192, 147}, Expect{111, 192, 84}}) {
        EXPECT_EQ(Level(e.led), e.phase) << "LED " << e.led;
        EXPECT_EQ(engine_.LedColourIndex(e.led), e.index) << "LED " << e.led;
    }
    random_.fallback = 5;
    Frames(15, 1);
    EXPECT_EQ(random_.calls, 2);                 // only LEDs 111 and 117 pass 192
    EXPECT_EQ(Led(117), (Rgbl{255, 14, 0, 0}));  // phase 0, new colour wheel 5
    EXPECT_EQ(Led(111), (Rgbl{255, 14, 0, 0}));
    EXPECT_EQ(Led(109), (Rgbl{0, 255, 18, 48}));  // flash 62 = 49
    EXPECT_EQ(Led(105), (Rgbl{255, 1, 0, 15}));   // flash 74 = 16
    EXPECT_EQ(Led(120), kSentinel);               // off the walk
}

TEST_F(KeyboardLightTest, PresetColourComesFromTheZzccMode) {
    struct Case {
        uint8_t zzcc;
        int wheel;
        Rgbl colour;
    };
    const Case cases[] = {{0, 174, {255, 0, 85, 80}},
                          {1, 25, {255, 176, 0, 80}},
                          {2, 70, {0, 255, 18, 80}},
                          {3, 95, {0, 255, 255, 80}},
                          {9, 174, {255, 0, 85, 80}}};
    for (const Case& c : cases) {
        Settings({.mode = 17, .brightness = 1, .zzcc = c.zzcc});
        Frames(17, 1);
        EXPECT_EQ(engine_.Position(), c.wheel) << int(c.zzcc);
        EXPECT_EQ(Led(0), c.colour) << int(c.zzcc);
        EXPECT_EQ(Led(169), c.colour) << int(c.zzcc);
    }
}

TEST_F(KeyboardLightTest, RingWaveMovesSevenWheelEntriesPerRing) {
    Settings({.mode = 18, .direction = 1});
    Frames(18, 1);
    EXPECT_EQ(Led(51), (Rgbl{255, 26, 0, 255}));    // ring 0: wheel 8
    EXPECT_EQ(Led(72), (Rgbl{255, 73, 0, 255}));    // ring 1: wheel 15
    EXPECT_EQ(Led(119), (Rgbl{0, 255, 129, 255}));  // ring 11: wheel 85
}

TEST_F(KeyboardLightTest, CustomColoursFrameOnlySetsTheLevel) {
    Settings({.mode = 20, .brightness = 3});
    FillFrame({1, 2, 3, 9});
    Frames(20, 1);
    EXPECT_EQ(Led(0), (Rgbl{1, 2, 3, 195}));
    EXPECT_EQ(Led(169), (Rgbl{1, 2, 3, 195}));
}

TEST_F(KeyboardLightTest, ChaseLeavesAFadingTrailAndWrapsAtBothEnds) {
    Settings({.mode = 21, .direction = 1});
    Frames(21, 1);
    EXPECT_EQ(engine_.Position(), 1);
    EXPECT_EQ(Led(0), (Rgbl{200, 100, 50, 213}));  // 254 fades to 214
    Frames(21, 1);
    EXPECT_EQ(Led(1), (Rgbl{200, 100, 50, 213}));
    EXPECT_EQ(Led(0), (Rgbl{200, 100, 50, 173}));  // 174

    // Position 66 holds no LED: the head passes it without light.
    effects_.StartMode(21, Source::Profile);
    engine_.SetPosition(66);
    Frames(21, 1);
    EXPECT_EQ(engine_.Position(), 67);
    for (int i = 0; i < kLeds; ++i) {
        ASSERT_EQ(Level(i), 0) << "LED " << i;
    }

    // Going down from position 0: a frame without light that jumps to 170, then position 169,
    // which holds LED 0.
    effects_.StartMode(21, Source::Profile);
    Settings({.mode = 21, .direction = 0});
    Frames(21, 1);
    EXPECT_EQ(engine_.Position(), 170);
    EXPECT_EQ(Level(0), 0);
    Frames(21, 1);
    EXPECT_EQ(engine_.Position(), 169);
    EXPECT_EQ(Level(0), 214);
}

TEST_F(KeyboardLightTest, PhasedFlashStartsColumnsOnStaggeredCounters) {
    Settings({.mode = 22});
    effects_.StartMode(22, Source::Profile);
    struct Expect {
        int led, counter, index;
    };
    for (const Expect& e : {Expect{105, 140, 0}, Expect{21, 79, 7}, Expect{84, 167, 7},
                            Expect{118, 192, 154}, Expect{20, 139, 154}}) {
        EXPECT_EQ(effects_.LedCounter(e.led), e.counter) << "LED " << e.led;
        EXPECT_EQ(engine_.LedColourIndex(e.led), e.index) << "LED " << e.led;
    }
    random_.fallback = 40;
    Frames(22, 1);
    EXPECT_EQ(effects_.LedCounter(118), 0);
    EXPECT_EQ(engine_.LedColourIndex(118), 40);
    EXPECT_EQ(Led(21), (Rgbl{200, 100, 50, 6}));   // counter 80: flash 7
    EXPECT_EQ(Led(105), (Rgbl{200, 100, 50, 0}));  // counter 141: flash 0
    EXPECT_EQ(effects_.LedCounter(20), 139);       // off the walk
}

TEST_F(KeyboardLightTest, ScriptLightsItsFramesAndRunsUnnamedKeysToGreen) {
    Settings({.mode = 24, .direction = 1});
    Frames(24, 1);
    // Script frame 1 names LEDs 0, 26, 27, 50 and 51: 255, then 5 less.
    EXPECT_EQ(engine_.Position(), 1);
    EXPECT_EQ(Led(0), (Rgbl{200, 100, 50, 249}));
    EXPECT_EQ(Led(51), (Rgbl{200, 100, 50, 249}));
    EXPECT_EQ(Led(25), (Rgbl{200, 100, 50, 0}));

    effects_.StartMode(24, Source::Profile);
    effects_.AfterProfileLightSettings(24);
    Settings({.mode = 24, .direction = 1, .multiColor = 1});
    Frames(24, 1);
    EXPECT_EQ(Led(0), (Rgbl{255, 7, 0, 255}));  // index 3, no fading with many colours
    Frames(24, 84);
    EXPECT_EQ(engine_.LedColourIndex(16), 255);  // no script frame names LED 16
    EXPECT_EQ(Led(16), (Rgbl{0, 255, 0, 255}));  // wheel 255 - 192 = 63
    Frames(24, 1);
    EXPECT_EQ(Led(16), (Rgbl{0, 255, 0, 255}));

    // The script wraps after 52 frames.
    engine_.SetPosition(51);
    Frames(24, 1);
    EXPECT_EQ(engine_.Position(), 0);
    EXPECT_EQ(Level(25), 250);  // frame 0 names LED 25
}

TEST_F(KeyboardLightTest, FromTheProfileTheScriptStartsEveryKeyAtColourZero) {
    effects_.StartMode(24, Source::Profile);
    EXPECT_EQ(engine_.LedColourIndex(0), 33);  // scattered first
    engine_.SetPosition(17);
    effects_.AfterProfileLightSettings(24);
    EXPECT_EQ(engine_.Position(), 0);
    EXPECT_EQ(engine_.LedColourIndex(0), 0);
    EXPECT_EQ(engine_.LedColourIndex(169), 0);

    effects_.StartMode(11, Source::Profile);
    effects_.AfterProfileLightSettings(11);
    EXPECT_EQ(engine_.LedColourIndex(0), 33);  // only the script clears them
}

TEST_F(KeyboardLightTest, PacingFollowsTheModeAndSpeed) {
    struct Case {
        int mode, speed, ticks;
    };
    const Case cases[] = {{1, 0, 8},  {1, 4, 0},  {24, 1, 5},  {30, 3, 1},  {2, 0, 12},
                          {2, 2, 5},  {2, 3, 0},  {17, 0, 3},  {17, 3, 3},  {17, 4, 0},
                          {26, 1, 5}, {27, 2, 3}, {29, 0, 2},  {29, 4, 2},  {5, 9, 0},
                          {5, -1, 8}, {0, 2, -1}, {19, 0, -1}, {31, 0, -1}, {255, 4, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardLightEffects::FramePeriodTicks(c.mode, c.speed), c.ticks)
            << "mode " << c.mode << " speed " << c.speed;
    }
}

TEST_F(KeyboardLightTest, ModesWithoutAFrameLeaveItToTheLightSequence) {
    FillFrame(kSentinel);
    for (int mode : {0, 19, 31, 200, -3}) {
        EXPECT_FALSE(effects_.RunFrame(mode)) << mode;
    }
    for (int i = 0; i < kLeds; ++i) {
        ASSERT_EQ(Led(i), kSentinel) << "LED " << i;
    }
}

TEST_F(KeyboardLightTest, SharedModesRunTheEnginesOwnFrames) {
    struct Case {
        int mode;
        uint8_t startStep;
        Rgbl led0;
    };
    const Case cases[] = {
        {4, 0, {255, 3, 0, 255}},      // colour cycle: wheel 1
        {26, 62, {0, 255, 180, 254}},  // breathing through the presets: preset 0 at curve 63
        {27, 0, {0, 255, 0, 255}},     // blinking through the presets: on, preset 1
        {28, 0, {0, 0, 0, 0}},         // off
    };
    for (const Case& c : cases) {
        Settings({.mode = static_cast<uint8_t>(c.mode), .direction = 1});
        FillFrame({9, 8, 7, 77});
        engine_.SetPosition(c.startStep);
        Frames(c.mode, 1);
        EXPECT_EQ(Led(0), c.led0) << "mode " << c.mode;
        EXPECT_EQ(Led(169), c.led0) << "mode " << c.mode;
    }
}

TEST_F(KeyboardLightTest, BlinkKeepsItsPeriodAtBothSpeedExtremesOnTheClock) {
    struct Case {
        uint8_t speed;
        uint64_t periodMs;
    };
    for (const Case& c : {Case{0, 1600}, Case{4, 200}}) {
        Settings({.mode = 23, .speed = c.speed});
        clock_.Advance(2000);
        Frames(23, 1);  // off since long enough: this frame turns it on
        const Rgbl on = {200, 100, 50, 255};
        EXPECT_EQ(Led(7), on);
        clock_.Advance(c.periodMs - 1);
        Frames(23, 1);
        EXPECT_EQ(Led(7), on) << int(c.speed);
        clock_.Advance(1);
        Frames(23, 1);
        EXPECT_EQ(Led(7), (Rgbl{0, 0, 0, 0})) << int(c.speed);
        clock_.Advance(c.periodMs);
        Frames(23, 1);
        EXPECT_EQ(Led(169), on) << int(c.speed);
        clock_.Advance(c.periodMs);
        Frames(23, 1);
        EXPECT_EQ(Led(169), (Rgbl{0, 0, 0, 0})) << int(c.speed);
    }
}

TEST_F(KeyboardLightTest, BrightnessZeroDarkensEveryEntryAFrameWrites) {
    KeyboardLightEffects::LedMap keys;
    keys.fill(KeyboardLightEffects::kNoPosition);
    keys[50] = 7;
    effects_.SetLedMaps(keys, keys);
    const int32_t loud[25] = {3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000,
                              3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000,
                              3000, 3000, 3000, 3000, 3000, 3000, 3000};
    const int32_t levels[6] = {255, 255, 255, 0, 0, 0};
    for (int mode = 1; mode <= 30; ++mode) {
        if (mode == 19) {
            continue;
        }
        SCOPED_TRACE(mode);
        Settings({.mode = static_cast<uint8_t>(mode),
                  .brightness = 0,
                  .speed = 4,
                  .multiColor = static_cast<uint8_t>(mode % 2)});
        effects_.StartMode(mode, Source::Profile);
        AudioLightInfo audio{};
        audio.audioMode = static_cast<uint8_t>(mode % 7);
        audio.bkRed = 90;
        audio.fgGreen = 90;
        effects_.SetAudioLightInfo(audio);
        effects_.SetAudioLevels(levels, 6);
        FillFrame(kSentinel);
        for (int n = 0; n < 3; ++n) {
            effects_.OnKeyEvent(7, KeyboardLightEffects::kPress);
            effects_.SetMusicBands(loud, 25);
            Frames(mode, 1);
        }
        int written = 0;
        for (int i = 0; i < kLeds; ++i) {
            if (Led(i) != kSentinel) {
                ++written;
                ASSERT_EQ(Led(i).level, 0) << "LED " << i;
            }
        }
        EXPECT_GT(written, 0);
    }
}

}  // namespace
}  // namespace keyboard_light_test
