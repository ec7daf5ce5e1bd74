// Key events, the ripple masks and the frames of the key-reactive and self-running ripple modes,
// against values worked out by hand. The fade of these modes takes 255 to 215, 175, 135, 95, 65,
// 35, 25, 17, 9, 8, ... 0; "B x v" is (B * v) >> 8.

#include <set>
#include <utility>

#include "KeyboardLightFixture.h"

namespace keyboard_light_test {
namespace {

using Source = KeyboardLightEffects::SettingsSource;
constexpr int kPress = KeyboardLightEffects::kPress;
constexpr int kRelease = KeyboardLightEffects::kRelease;

class KeyboardKeyEffectsTest : public KeyboardLightTest {
protected:
    KeyboardKeyEffectsTest() {
        KeyboardLightEffects::LedMap keys;
        keys.fill(KeyboardLightEffects::kNoPosition);
        // Device key positions of the keys these tests press; LED 60 shares LED 50's position.
        for (const auto& [led, position] : kPositions) {
            keys[static_cast<size_t>(led)] = position;
        }
        keys[60] = 43;
        effects_.SetLedMaps(keys, keys);
    }
    static constexpr std::pair<int, uint8_t> kPositions[] = {{5, 40},  {120, 41}, {29, 42},
                                                             {50, 43}, {51, 44},  {71, 45}};
    static int PositionOf(int led) {
        for (const auto& [l, position] : kPositions) {
            if (l == led) {
                return position;
            }
        }
        return -1;
    }
    void Press(int led) { effects_.OnKeyEvent(PositionOf(led), kPress); }
    void Release(int led) { effects_.OnKeyEvent(PositionOf(led), kRelease); }
    std::set<int> LitLeds() const {
        std::set<int> lit;
        for (int i = 0; i < kLeds; ++i) {
            if (Level(i) != 0) {
                lit.insert(i);
            }
        }
        return lit;
    }
    bool MasksEmpty() {
        for (int mask = 0; mask < KeyboardLightEffects::kMaskCount; ++mask) {
            for (int column = 0; column < KeyboardLightEffects::kColumns; ++column) {
                if (effects_.RippleMaskByte(mask, column) != 0) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST_F(KeyboardKeyEffectsTest, RippleFromTheTopRowGrowsOnlyDownAndSideways) {
    Settings({.mode = 8, .brightness = 3});
    Press(5);  // column 8, row 0
    for (int mask = 0; mask < KeyboardLightEffects::kMaskCount; ++mask) {
        EXPECT_EQ(effects_.RippleMaskByte(mask, 8), 1) << mask;
    }
    Frames(8, 1);
    EXPECT_EQ(LitLeds(), (std::set<int>{5}));
    Frames(8, 1);
    // Distance 1: (7,0) = 18, (9,0) = 6, (8,1) = 28; the cell above row 0 is lost.
    EXPECT_EQ(LitLeds(), (std::set<int>{5, 18, 6, 28}));
    Frames(8, 1);
    // Distance 2: (6,0) = 4, (10,0) = 7, (7,1) = 27, (9,1) = 29, (8,2) = 49.
    EXPECT_EQ(LitLeds(), (std::set<int>{5, 18, 6, 28, 4, 7, 27, 29, 49}));
    EXPECT_EQ(Led(49), (Rgbl{200, 100, 50, 163}));  // 215 at B = 195
    EXPECT_EQ(Led(28), (Rgbl{200, 100, 50, 133}));  // 175
    EXPECT_EQ(Led(5), (Rgbl{200, 100, 50, 102}));   // 135
    EXPECT_EQ(engine_.LedColourIndex(100), 21);     // every key's colour moves 7 a frame
    EXPECT_EQ(effects_.RippleMaskByte(KeyboardLightEffects::kUpLeft, 5), 1);
    EXPECT_EQ(effects_.RippleMaskByte(KeyboardLightEffects::kDownLeft, 8), 8);
}

TEST_F(KeyboardKeyEffectsTest, SideWaveRunsAlongTheRowAndStopsAtItsEnds) {
    Settings({.mode = 9});
    Press(120);  // column 0, row 1: the leftmost key of its row
    Press(29);   // column 9, row 1
    Frames(9, 1);
    EXPECT_EQ(LitLeds(), (std::set<int>{120, 29}));
    for (int column = 0; column < KeyboardLightEffects::kColumns; ++column) {
        EXPECT_EQ(effects_.RippleMaskByte(KeyboardLightEffects::kUpLeft, column), 0);
        EXPECT_EQ(effects_.RippleMaskByte(KeyboardLightEffects::kDownRight, column), 0);
        // Going left, only the middle key's light is left: the edge key's went past column 0.
        EXPECT_EQ(effects_.RippleMaskByte(KeyboardLightEffects::kDownLeft, column),
                  column == 8 ? 2 : 0)
            << column;
    }
    Frames(9, 1);
    EXPECT_EQ(LitLeds(), (std::set<int>{120, 29, 21, 28, 30}));
    Frames(9, 1);
    EXPECT_EQ(LitLeds(), (std::set<int>{120, 29, 21, 28, 30, 22, 27, 31}));
    EXPECT_EQ(Level(22), 215);
    EXPECT_EQ(Level(120), 135);
}

TEST_F(KeyboardKeyEffectsTest, GlowHoldsWhileThePressLastsThenFlashesAndFadesOver51Frames) {
    Settings({.mode = 7, .multiColor = 1});
    random_.queue = {100, 20};
    Press(50);
    Frames(7, 3);
    EXPECT_EQ(effects_.KeyState(50), 1);
    EXPECT_EQ(Led(50), (Rgbl{0, 194, 255, 254}));  // wheel 100 at full level
    Release(50);
    Frames(7, 1);
    EXPECT_EQ(Led(50), (Rgbl{255, 119, 0, 249}));  // a new colour, wheel 20; 250
    Frames(7, 49);
    EXPECT_EQ(Level(50), 5);
    Frames(7, 1);
    EXPECT_EQ(Level(50), 0);
    EXPECT_EQ(effects_.KeyState(60), 0);  // the first LED with the key's position took it
}

TEST_F(KeyboardKeyEffectsTest, SplashKeepsTheCellsAroundAKeyStillHeld) {
    Settings({.mode = 25});
    Press(50);  // column 9, row 2
    Press(51);  // column 10, row 2
    Release(50);
    struct Expect {
        int led, state, level;
    };
    const Expect expected[] = {
        {50, 1, 255},  // next to LED 51, still held
        {51, 1, 255},
        {29, 1, 240},
        {71, 1, 240},
        {30, 1, 240},
        {72, 1, 240},
        {49, 1, 210},
        {52, 1, 210},
        // out of LED 51's reach: faded by the release
        {6, 2, 0},
        {91, 2, 0},
        {28, 2, 0},
        {70, 2, 0},
        {48, 2, 0},
        {53, 1, 60},
        {7, 1, 90},  // untouched by the release
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(effects_.KeyState(e.led), e.state) << "LED " << e.led;
        EXPECT_EQ(Level(e.led), e.level) << "LED " << e.led;
    }
    EXPECT_EQ(effects_.HeldKey(50), 0);
    EXPECT_EQ(effects_.HeldKey(51), 1);

    Frames(25, 1);  // pressed cells rise by 15, released ones fall by 5
    EXPECT_EQ(Level(30), 255);
    EXPECT_EQ(Level(53), 75);
    EXPECT_EQ(Level(6), 0);
    Release(51);
    EXPECT_EQ(effects_.KeyState(51), 2);
    EXPECT_EQ(effects_.KeyState(50), 2);
    EXPECT_EQ(Level(50), 240);
}

TEST_F(KeyboardKeyEffectsTest, SplashReleaseWithoutAPressFadesItsNeighbours) {
    Settings({.mode = 25});
    Press(71);                            // column 9, row 3
    Release(29);                          // column 9, row 1, never pressed
    EXPECT_EQ(effects_.KeyState(28), 2);  // (8,1): away from the held key
    EXPECT_EQ(effects_.KeyState(6), 2);   // (9,0)
    EXPECT_EQ(effects_.KeyState(49), 1);  // (8,2): next to the held key
    EXPECT_EQ(Level(49), 90);
    EXPECT_EQ(effects_.KeyState(29), 1);  // the held key is two rows below
    EXPECT_EQ(effects_.HeldKey(29), 0);
    EXPECT_EQ(effects_.HeldKey(71), 1);
}

TEST_F(KeyboardKeyEffectsTest, BottomRipplesMoveOnEverySecondFrame) {
    Settings({.mode = 13});
    effects_.StartMode(13, Source::Profile);
    EXPECT_EQ(effects_.RippleMaskByte(KeyboardLightEffects::kUpRight, 9), 64);
    const int phases[] = {1, 2, 1, 2, 1};
    for (int frame = 0; frame < 5; ++frame) {
        Frames(13, 1);
        EXPECT_EQ(effects_.EffectPhase(), phases[frame]) << "frame " << frame + 1;
        if (frame == 2) {
            // The first move, from below the keys: rows 5 and 7 under column 9.
            EXPECT_EQ(effects_.RippleMaskByte(KeyboardLightEffects::kUpLeft, 9) |
                          effects_.RippleMaskByte(KeyboardLightEffects::kDownRight, 9),
                      160);
        }
        if (frame == 3) {
            EXPECT_TRUE(LitLeds().empty());
        }
    }
    EXPECT_EQ(LitLeds(), (std::set<int>{129}));  // (9,5)
    EXPECT_EQ(Level(129), 215);
}

TEST_F(KeyboardKeyEffectsTest, CornerRipplesShowOnlyOnTheWalk) {
    Settings({.mode = 16});
    effects_.StartMode(16, Source::Profile);
    const Rgbl sentinel = {9, 8, 7, 77};
    FillFrame(sentinel);
    Frames(16, 1);  // the start cell (1,0) holds no key
    EXPECT_TRUE(LitLeds().empty());
    Frames(16, 1);
    EXPECT_EQ(LitLeds(), (std::set<int>{0, 21}));  // (2,0) and (1,1)
    Frames(16, 1);
    EXPECT_EQ(LitLeds(), (std::set<int>{0, 21, 120, 42, 22, 1}));
    EXPECT_EQ(Led(42), (Rgbl{200, 100, 50, 214}));
    // LED 120 is off the walk: lit in the level table, but its frame entry is left alone.
    EXPECT_EQ(Level(120), 255);
    EXPECT_EQ(Led(120), sentinel);
}

TEST_F(KeyboardKeyEffectsTest, ShowRunsItsPhasesAndWaitsForTheKeysToGoDark) {
    Settings({.mode = 14});
    effects_.StartMode(14, Source::Profile);
    struct Step {
        int frame;
        int phase;
    };
    // 20 sweep rows; 31 pairs; LED 72, last lit by the pair of step 28, dark after 15 more
    // frames; one ripple from LED 52 that reaches LED 124 at distance 14; LED 124 dark 17
    // frames later.
    const Step steps[] = {{19, 0}, {20, 1}, {66, 1},  {67, 2}, {68, 3},
                          {82, 3}, {83, 4}, {100, 4}, {101, 0}};
    int frame = 0;
    for (const Step& s : steps) {
        Frames(14, s.frame - frame);
        frame = s.frame;
        EXPECT_EQ(effects_.EffectPhase(), s.phase) << "frame " << frame;
    }
    EXPECT_EQ(engine_.Position(), 0);
    EXPECT_EQ(random_.calls, 0);  // one colour: no random colours
}

TEST_F(KeyboardKeyEffectsTest, KeyEventsThatDoNotApplyChangeNothing) {
    struct Case {
        const char* name;
        uint8_t mode;
        int position;  // -1: the LED event below instead
        int led;
        int kind;
    };
    const Case cases[] = {
        {"press in an ambient mode", 1, 43, 0, kPress},
        {"unknown kind", 7, 43, 0, 3},
        {"position 255 matches no LED", 8, 255, 0, kPress},
        {"position without an LED", 8, 99, 0, kPress},
        {"position out of range", 8, 300, 0, kPress},
        {"LED 170", 7, -1, 170, kPress},
        {"LED off the grid", 25, -1, 150, kPress},
        {"LED off the grid, ripple", 8, -1, 140, kPress},
        {"ripple on release", 8, 43, 0, kRelease},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects_.StartMode(c.mode, Source::Profile);
        Settings({.mode = c.mode});
        if (c.position >= 0) {
            effects_.OnKeyEvent(c.position, c.kind);
        } else {
            effects_.OnLedKeyEvent(static_cast<uint8_t>(c.led), c.kind);
        }
        EXPECT_TRUE(MasksEmpty());
        EXPECT_TRUE(LitLeds().empty());
        for (int i = 0; i < kLeds; ++i) {
            ASSERT_EQ(effects_.KeyState(i), 0) << "LED " << i;
            ASSERT_EQ(effects_.HeldKey(i), 0) << "LED " << i;
        }
    }
}

TEST_F(KeyboardKeyEffectsTest, ModeChangeClearsTheEffectStateButKeepsHeldKeysAndCounters) {
    Settings({.mode = 25});
    Press(50);
    effects_.StartPhasedFlash();
    engine_.SetColourIndex(7);
    engine_.SetStep3(9);
    const int32_t bands[25] = {500};
    effects_.SetMusicBands(bands, 25);
    effects_.OnKeyEventRipple(51, kPress);

    effects_.StartMode(1, Source::Profile);
    EXPECT_TRUE(MasksEmpty());
    EXPECT_TRUE(LitLeds().empty());
    EXPECT_EQ(effects_.KeyState(50), 0);
    EXPECT_EQ(effects_.MusicBand(0), 0);
    EXPECT_EQ(effects_.DropFlag(24), 1);
    EXPECT_EQ(engine_.LedColourIndex(0), 33);  // scattered by the start step
    EXPECT_EQ(effects_.HeldKey(50), 1);
    EXPECT_EQ(effects_.LedCounter(21), 79);
    EXPECT_EQ(engine_.ColourIndex(), 7);
    EXPECT_EQ(engine_.Step3(), 9);
}

}  // namespace
}  // namespace keyboard_light_test
