// The music frames of light mode 29 in each style and the companion's colour of mode 30, fed
// through the music stores, against values worked out by hand. The music fade takes 255 to 210,
// 165, 120, 85, ...; the foreground colour is (200, 100, 50), the background (10, 20, 30), and
// at B = 255 a lit key shows level 254 ((255 * 255) >> 8).

#include <algorithm>
#include <climits>
#include <iterator>

#include "KeyboardLightFixture.h"

namespace keyboard_light_test {
namespace {

using Source = KeyboardLightEffects::SettingsSource;

const Rgbl kLit = {200, 100, 50, 254};
const Rgbl kBackground = {10, 20, 30, 255};

class KeyboardMusicEffectsTest : public KeyboardLightTest {
protected:
    void StartMusic(uint8_t style, uint8_t multiColor = 0) {
        Settings({.mode = 29, .direction = 1});
        effects_.StartMode(29, Source::Profile);
        Style(style, multiColor);
    }
    void Style(uint8_t style, uint8_t multiColor = 0) {
        AudioLightInfo audio{};
        audio.audioMode = style;
        audio.bkRed = 10;
        audio.bkGreen = 20;
        audio.bkBlue = 30;
        audio.fgRed = 200;
        audio.fgGreen = 100;
        audio.fgBlue = 50;
        audio.multiColor = multiColor;
        effects_.SetAudioLightInfo(audio);
    }
    void Bands(std::initializer_list<std::pair<int, int32_t>> values) {
        int32_t bands[25] = {};
        for (const auto& [band, value] : values) {
            bands[band] = value;
        }
        effects_.SetMusicBands(bands, 25);
    }
    static Rgbl Faded(int level) { return {200, 100, 50, (255 * level) >> 8}; }
};

TEST_F(KeyboardMusicEffectsTest, ColumnBarsRiseFromTheBottomAndShrinkFromTheTop) {
    StartMusic(0);
    Bands({{0, 2000}});  // column 0: quietness 0, the bar starts at row 1
    Frames(29, 1);
    for (int led : {120, 121, 122, 123, 124}) {
        EXPECT_EQ(Led(led), kLit) << "LED " << led;
    }
    EXPECT_EQ(Led(21), kBackground);      // column 1 is silent
    EXPECT_EQ(effects_.MusicBand(0), 0);  // the frame took the bands
    Frames(29, 1);  // silence: the top key fades, the keys below hold on the key above
    EXPECT_EQ(Led(120), Faded(210));
    EXPECT_EQ(Led(121), kLit);
    Frames(29, 1);
    EXPECT_EQ(Led(120), Faded(165));
    EXPECT_EQ(Led(124), kLit);
    EXPECT_EQ(engine_.Position(), 3);
    EXPECT_EQ(engine_.Step3(), 3);

    // With many colours each column takes 10 more wheel entries.
    StartMusic(0, 1);
    Bands({{0, 2000}, {1, 2000}});
    Frames(29, 1);
    EXPECT_EQ(Led(120), (Rgbl{255, 44, 0, 254}));  // wheel 1 + 10
    EXPECT_EQ(Led(21), (Rgbl{255, 129, 0, 254}));  // wheel 21
}

TEST_F(KeyboardMusicEffectsTest, ColumnBarsMoveTheBandOffsetEveryThirtyFrames) {
    StartMusic(0);
    engine_.SetStep3(31);
    Frames(29, 1);
    EXPECT_EQ(engine_.Step3(), 1);
    EXPECT_EQ(engine_.ColourIndex(), 1);
    engine_.SetColourIndex(24);
    engine_.SetStep3(31);
    Frames(29, 1);
    EXPECT_EQ(engine_.ColourIndex(), 0);  // 25 bands
}

TEST_F(KeyboardMusicEffectsTest, CentreBarsGrowFromTheMiddleOfEachRow) {
    StartMusic(1);
    // Row 0 reads band 4 for its left half (offset 1 + 3) and band 1 for its right half.
    Bands({{4, 2000}, {1, 1000}});
    Frames(29, 1);
    for (int led : {0, 1, 2, 3, 4, 18, 5}) {  // columns 2 to 8
        EXPECT_EQ(Led(led), kLit) << "LED " << led;
    }
    for (int led : {6, 7, 8, 9, 10}) {  // columns 9 to 13: quietness 300, 8 of 12
        EXPECT_EQ(Led(led), kLit) << "LED " << led;
    }
    EXPECT_EQ(Led(11), kBackground);  // column 14
    EXPECT_EQ(Led(21), kBackground);  // row 1 is silent
    EXPECT_EQ(engine_.ColourIndex(), 1);
}

TEST_F(KeyboardMusicEffectsTest, CentreBarsNeverHoldTheLeftEdge) {
    StartMusic(0);
    Bands({{0, 2000}, {1, 2000}});  // columns 0 and 1 full
    Frames(29, 1);
    Style(1);
    Frames(29, 1);
    EXPECT_EQ(Led(120), Faded(210));  // column 0 has no key to its left
    EXPECT_EQ(Led(21), kLit);         // column 1 holds on column 0
}

TEST_F(KeyboardMusicEffectsTest, RippleStyleSpreadsFromTheBeatKeyOverTheBackground) {
    StartMusic(2);
    Bands({{0, 700}});
    effects_.OnKeyEventRipple(51, KeyboardLightEffects::kPress);  // a beat
    Frames(29, 1);
    EXPECT_EQ(Led(51), Faded(210));
    EXPECT_EQ(Led(0), kBackground);
    EXPECT_EQ(effects_.MusicBand(0), 700);  // the beat, not the frame, takes the bands
    Frames(29, 1);
    for (int led : {30, 72, 50, 52}) {
        EXPECT_EQ(Led(led), Faded(210)) << "LED " << led;
    }
    EXPECT_EQ(Led(51), Faded(165));
}

TEST_F(KeyboardMusicEffectsTest, RingsLightMoreRingsTheLouderItIs) {
    StartMusic(3);
    const Rgbl sentinel = {9, 8, 7, 77};
    FillFrame(sentinel);
    Frames(29, 2);  // silence: no ring, the colours turn 20 entries a frame
    EXPECT_EQ(engine_.Position(), 40);
    EXPECT_EQ(Led(51), (Rgbl{9, 8, 7, 0}));
    EXPECT_EQ(Led(16), sentinel);  // in no ring

    std::initializer_list<std::pair<int, int32_t>> loud = {
        {0, 2000},  {1, 2000},  {2, 2000},  {3, 2000},  {4, 2000},  {5, 2000},  {6, 2000},
        {7, 2000},  {8, 2000},  {9, 2000},  {10, 2000}, {11, 2000}, {12, 2000}, {13, 2000},
        {14, 2000}, {15, 2000}, {16, 2000}, {17, 2000}, {18, 2000}, {19, 2000}, {20, 2000},
        {21, 2000}, {22, 2000}, {23, 2000}, {24, 2000}};
    Bands(loud);
    Frames(29, 1);
    EXPECT_EQ(engine_.Position(), 40);
    EXPECT_EQ(Led(51), (Rgbl{61, 255, 0, 254}));   // ring 0: wheel 49
    EXPECT_EQ(Led(0), (Rgbl{44, 0, 255, 254}));    // ring 10: wheel 139
    EXPECT_EQ(Led(41), (Rgbl{119, 0, 255, 254}));  // ring 11: wheel 148

    int32_t medium[25];
    std::fill(std::begin(medium), std::end(medium), 1000);
    effects_.SetMusicBands(medium, 25);
    Frames(29, 1);  // quietness 300: ten rings
    EXPECT_EQ(engine_.Position(), 50);
    EXPECT_EQ(Led(1), (Rgbl{50, 0, 255, 254}));  // ring 9: wheel 140
    EXPECT_EQ(Led(0), (Rgbl{44, 0, 255, 214}));  // ring 10 keeps its colour and fades to 215
}

TEST_F(KeyboardMusicEffectsTest, DropsLightAColumnAtOnceAndWaitForItsBottomKey) {
    StartMusic(4);
    EXPECT_EQ(effects_.DropFlag(1), 1);
    Bands({{2, 2000}});  // column 1 reads band 2 (offset 0 + 2)
    Frames(29, 1);
    for (int led : {21, 42, 63, 84, 105}) {
        EXPECT_EQ(Level(led), 255) << "LED " << led;
        EXPECT_EQ(Led(led), kBackground) << "LED " << led;  // shown from the next frame on
    }
    EXPECT_EQ(effects_.DropFlag(1), 1);
    EXPECT_EQ(effects_.DropFlag(0), 0);  // silent, its bottom key dark
    Bands({{2, 2000}});                  // the bottom key is still lit: nothing new
    Frames(29, 1);
    EXPECT_EQ(Led(21), Faded(210));
    EXPECT_EQ(Led(42), kLit);
    EXPECT_EQ(Led(105), kLit);
    Frames(29, 1);
    EXPECT_EQ(Led(21), Faded(165));
    EXPECT_EQ(Led(42), kLit);  // held while the key above is at 5 or more
}

TEST_F(KeyboardMusicEffectsTest, RowBarsPutTheBassOnTheBottomRow) {
    StartMusic(5);
    Bands({{0, 3000}, {1, 3000}});  // bass group (6000 / 3): quietness 0, bar to column 20
    Frames(29, 1);
    for (int led : {124, 105, 106, 20, 104}) {  // columns 0, 1, 2, 3, 20 of row 5
        EXPECT_EQ(Led(led), kLit) << "LED " << led;
    }
    EXPECT_EQ(Led(117), kBackground);  // column 21
    EXPECT_EQ(Led(131), kBackground);  // column 22
    EXPECT_EQ(Led(123), kBackground);  // row 4 is silent
    EXPECT_EQ(engine_.ColourIndex(), 1);
}

TEST_F(KeyboardMusicEffectsTest, SplitBarsKeepColumnZeroOfTheOddRowsLitInSilence) {
    StartMusic(6);
    Frames(29, 1);
    for (int led : {120, 122, 124}) {  // rows 1, 3, 5
        EXPECT_EQ(Led(led), kLit) << "LED " << led;
    }
    for (int led : {121, 123, 0, 21}) {
        EXPECT_EQ(Led(led), kBackground) << "LED " << led;
    }

    // A full first group lights the whole of row 0; with many colours each lit key moves the
    // colour on by two.
    StartMusic(6, 1);
    Bands({{0, 3000}, {1, 3000}});
    Frames(29, 1);
    EXPECT_EQ(Led(0), (Rgbl{255, 7, 0, 254}));    // column 2: wheel 1 + 2
    EXPECT_EQ(Led(1), (Rgbl{255, 14, 0, 254}));   // column 3: wheel 5
    EXPECT_EQ(Led(120), (Rgbl{255, 7, 0, 254}));  // row 1 starts over at wheel 3
}

TEST_F(KeyboardMusicEffectsTest, BandValuesOfAnySizeGiveFullOrNoBars) {
    StartMusic(0);
    Bands({{0, INT32_MAX}, {1, INT32_MIN}});
    Frames(29, 1);
    EXPECT_EQ(Led(120), kLit);
    EXPECT_EQ(Led(124), kLit);
    EXPECT_EQ(Led(21), kBackground);
    EXPECT_EQ(Led(105), kBackground);
    for (uint8_t style = 1; style <= 6; ++style) {
        SCOPED_TRACE(int(style));
        Style(style);
        Bands({{0, INT32_MAX}, {1, INT32_MIN}, {2, INT32_MAX}, {24, INT32_MIN}});
        Frames(29, 1);
        EXPECT_EQ(effects_.MusicBand(0), style == 2 ? INT32_MAX : 0);
    }
}

TEST_F(KeyboardMusicEffectsTest, AnUnknownStyleLeavesTheFrame) {
    StartMusic(7);
    const Rgbl sentinel = {9, 8, 7, 77};
    FillFrame(sentinel);
    Bands({{0, 2000}});
    Frames(29, 1);
    for (int i = 0; i < kLeds; ++i) {
        ASSERT_EQ(Led(i), sentinel) << "LED " << i;
    }
}

TEST_F(KeyboardMusicEffectsTest, CompanionColourShowsTheLowBytesOfTheFirstThreeLevels) {
    Settings({.mode = 30, .brightness = 3});
    const int32_t levels[6] = {300, 2, 513, 7, 7, 7};
    effects_.SetAudioLevels(levels, 6);
    Frames(30, 1);
    EXPECT_EQ(Led(0), (Rgbl{44, 2, 1, 195}));
    EXPECT_EQ(Led(169), (Rgbl{44, 2, 1, 195}));
}

TEST_F(KeyboardMusicEffectsTest, StoresTakeOnlyWhatTheyAreGiven) {
    int32_t many[500];
    for (int k = 0; k < 500; ++k) {
        many[k] = k + 1;
    }
    effects_.SetMusicBands(many, 500);
    EXPECT_EQ(effects_.MusicBand(24), 25);
    effects_.SetMusicBands(many, 3);
    EXPECT_EQ(effects_.MusicBand(2), 3);
    EXPECT_EQ(effects_.MusicBand(3), 0);
    const auto taken = effects_.TakeMusicBands();
    EXPECT_EQ(taken[2], 3);
    EXPECT_EQ(effects_.MusicBand(2), 0);
    effects_.SetMusicBands(nullptr, 25);
    EXPECT_EQ(effects_.MusicBand(0), 0);

    effects_.SetAudioLevels(many, 2);
    EXPECT_EQ(effects_.AudioLevel(1), 2);
    EXPECT_EQ(effects_.AudioLevel(2), 0);
    effects_.SetAudioLevels(many, -4);
    EXPECT_EQ(effects_.AudioLevel(0), 0);
    EXPECT_EQ(effects_.AudioLevel(6), 0);
    EXPECT_EQ(effects_.MusicBand(25), 0);
}

}  // namespace
}  // namespace keyboard_light_test
