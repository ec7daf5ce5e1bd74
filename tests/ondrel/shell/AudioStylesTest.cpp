// The music light styles as the style file holds them, the block the audio companion gets,
// and the spectrum frames reduced to band means, against values worked out by hand.
#include <gtest/gtest.h>

#include <json/json.h>

#include <climits>
#include <cstring>

#include "ondrel/shell/AudioStyles.h"

namespace {

// Checks the path of a music style from JSON to an AudioStyleSet and on to the 40-byte block, and
// separately the reduction of spectrum frames to band means. Most tests are tables of inputs with
// results computed by hand. The reducer tests rely on an order of calls: BeginFrame takes a frame
// and works out its change from the one before, then each fold mixes those changes into running
// means and the output. Means and the frame counter live in the reducer, so the steps of a test
// build on each other.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    // An EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. After a parse failure the test goes on with whatever value holds.
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

TEST(AudioStyles, ReadFromTheDocumentWithMissingWrongAndOutOfRangeMembers) {
    struct Case {
        const char* device;
        int selected;
        std::array<uint8_t, 3> style0;
        std::array<uint8_t, 3> style3;
        std::wstring name0;
    };
    // Levels are limited to 0 to 9 and the selection to 0 to 3. The limit has to come before
    // narrowing to a byte: -3 must give 0, while narrowed first it would be 253 and end up as 9.
    // Level members count from 0 but names from 1, so nStyleName1 fills names[0].
    const Case cases[] = {
        {"null", 0, {0, 0, 0}, {0, 0, 0}, L""},
        {R"({"Other": 1})", 0, {0, 0, 0}, {0, 0, 0}, L""},
        {R"({"AudioLightInfo": null})", 0, {0, 0, 0}, {0, 0, 0}, L""},
        {R"({"AudioLightInfo": {"nAudioStyle": 2, "nStyleR0": 1, "nStyleG0": 2, "nStyleB0": 3,
             "nStyleR3": 9, "nStyleG3": 8, "nStyleB3": 7, "nStyleName1": "第一组"}})",
         2, {1, 2, 3}, {9, 8, 7}, L"第一组"},
        // Out of range: clamped; wrong types: read as missing.
        {R"({"AudioLightInfo": {"nAudioStyle": 7, "nStyleR0": 12, "nStyleG0": -3, "nStyleB0": "5",
             "nStyleR3": 300, "nStyleName1": 5}})",
         3, {9, 0, 0}, {9, 0, 0}, L""},
        {R"({"AudioLightInfo": {"nAudioStyle": -1}})", 0, {0, 0, 0}, {0, 0, 0}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const AudioStyleSet set = ReadAudioStyleSetFrom(Parse(c.device));
        EXPECT_EQ(set.selected, c.selected);
        EXPECT_EQ(set.levels[0], c.style0);
        EXPECT_EQ(set.levels[3], c.style3);
        EXPECT_EQ(set.names[0], c.name0);
    }
}

TEST(AudioStyles, WrittenSetReadsBackAndReplacesOnlyItsMember) {
    AudioStyleSet set;
    set.selected = 1;
    set.names = {L"Bass", L"第二组", L"", L"Treble"};
    set.levels = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 9}}};
    Json::Value device = Parse(R"({"Keep": true, "AudioLightInfo": {"Stale": 1}})");
    WriteAudioStyleSetTo(set, device);
    EXPECT_EQ(ReadAudioStyleSetFrom(device), set);
    EXPECT_TRUE(device["Keep"].asBool());
    EXPECT_FALSE(device["AudioLightInfo"].isMember("Stale"));
    // 17 members are one selection, 4 x 3 levels and 4 names, so the empty third name is written
    // too.
    EXPECT_EQ(device["AudioLightInfo"].size(), 17u);
    EXPECT_EQ(device["AudioLightInfo"]["nStyleName2"].asString(), "第二组");
}

TEST(AudioStyles, TheBlockCarriesTheSelectedLevelsWithGreenNeverZero) {
    struct Case {
        uint8_t selected;
        std::array<uint8_t, 3> levels;
        int32_t red, green, blue;
    };
    const Case cases[] = {
        {0, {3, 0, 5}, 3, 1, 5},
        {2, {0, 0, 0}, 0, 1, 0},
        {3, {9, 9, 9}, 9, 9, 9},
        {7, {4, 6, 8}, 4, 6, 8},  // past the last style: the last style
    };
    for (const Case& c : cases) {
        AudioStyleSet set;
        set.selected = c.selected;
        // The levels go into the style the block should pick: for a selection of 7 that is index
        // 3, and the block must fall back to the same one.
        set.levels[std::min<int>(c.selected, 3)] = c.levels;
        const AudioStyleBlock block = MakeAudioStyleBlock(set);
        // Reading the block as raw bytes checks the layout the other process sees: three 32-bit
        // values at offsets 0, 4 and 8, then 28 zero bytes.
        uint8_t bytes[40];
        std::memcpy(bytes, &block, sizeof(bytes));
        int32_t values[3];
        std::memcpy(values, bytes, sizeof(values));
        EXPECT_EQ(values[0], c.red);
        EXPECT_EQ(values[1], c.green);
        EXPECT_EQ(values[2], c.blue);
        for (size_t i = 12; i < 40; ++i) {
            ASSERT_EQ(bytes[i], 0) << i;
        }
    }
}

// The old mean joins the sum but not the count: 40 + (4 + 8 + 12 + 16) = 80, divided by 4 and not
// 5, gives 20. An empty band leaves the mean as it was, so there is no division by zero. In the
// last case the total is 2^32 - 4, and a quarter of that is 1073741823.
TEST(AudioStyles, BandMeanFoldsTheBandIntoTheRunningMean) {
    struct Case {
        std::vector<int32_t> values;
        int32_t mean;
        int32_t expected;
    };
    const Case cases[] = {
        {{4, 8, 12, 16}, 0, 10},
        {{4, 8, 12, 16}, 40, 20},
        {{1, 1, 1, 1}, 2, 1},  // 6 / 4, the fraction dropped
        {{}, 7, 7},
        // Unsigned arithmetic: a total below zero is a large number, not a negative mean.
        {{-4, 0, 0, 0}, 0, 1073741823},
    };
    for (const Case& c : cases) {
        int32_t mean = c.mean;
        BandMean(c.values, mean);
        EXPECT_EQ(mean, c.expected) << c.values.size() << " values from " << c.mean;
    }
}

// A frame whose first ten values are 0, 100, ... 900 and whose value 2 is negative: bands 0 and
// 1 of every reduction see 0, 100, -200 (a change of 200), 300 and 500 to 800; values 4 and 9
// (400, 900) belong to no band.
AudioSpectrumReducer::Spectrum RampFrame() {
    AudioSpectrumReducer::Spectrum frame{};
    for (int i = 0; i < 10; ++i) {
        frame[i] = 100 * i;
    }
    frame[2] = -200;
    // Bands take four values out of every five, so these two lie in the gaps. They are large
    // enough to spoil the expected means if a band ever reached them.
    frame[4] = 40000;
    frame[9] = -90000;
    return frame;
}

TEST(AudioSpectrumReducer, KeyboardMeansOverSeveralFramesAndTheFramesThatReachThePage) {
    AudioSpectrumReducer reducer;
    const AudioSpectrumReducer::Spectrum ramp = RampFrame();
    const AudioSpectrumReducer::Spectrum silence{};
    struct Step {
        const AudioSpectrumReducer::Spectrum* frame;
        int32_t band0, band1;
        bool due;
    };
    // Changes of band 0: 0 + 100 + 200 + 300 = 600; band 1: 500 + 600 + 700 + 800 = 2600.
    const Step steps[] = {
        {&ramp, 150, 650, false},     // (0 + 600) / 4, (0 + 2600) / 4
        {&ramp, 37, 162, false},      // no change: a quarter of the last mean
        {&silence, 159, 690, true},   // (37 + 600) / 4, (162 + 2600) / 4; the third frame
        {&silence, 39, 172, false},
        {&ramp, 159, 693, false},
        {&ramp, 39, 173, true},       // the sixth frame
    };
    for (size_t n = 0; n < std::size(steps); ++n) {
        SCOPED_TRACE(n + 1);
        // A change is the absolute difference from the previous frame, and the first frame is
        // compared with zeros. Going from the ramp to silence therefore counts as much as the
        // other way round: 600 for band 0.
        reducer.BeginFrame(*steps[n].frame);
        EXPECT_EQ(reducer.FoldKeyboard(), steps[n].due);
        EXPECT_EQ(reducer.KeyboardMeans()[0], steps[n].band0);
        EXPECT_EQ(reducer.KeyboardMeans()[1], steps[n].band1);
        for (int b = 2; b < 25; ++b) {
            ASSERT_EQ(reducer.KeyboardMeans()[b], 0) << b;
        }
        EXPECT_EQ(reducer.Output()[0], steps[n].band0);
        EXPECT_EQ(reducer.Output()[1], steps[n].band1);
        EXPECT_EQ(reducer.Output()[25], 0);
    }
    EXPECT_EQ(reducer.MouseMeans()[0], 0);  // no mouse interface folded
}

TEST(AudioSpectrumReducer, TwoKeyboardInterfacesFoldTwiceAndShareTheCounter) {
    AudioSpectrumReducer reducer;
    const AudioSpectrumReducer::Spectrum ramp = RampFrame();
    std::vector<int> due;
    for (int frame = 1; frame <= 9; ++frame) {
        // Ramp and silence alternate so that every frame brings a change. The counter follows
        // frames, not folds: counted by folds, the third one would already fall in frame 2.
        reducer.BeginFrame(frame % 2 == 1 ? ramp : AudioSpectrumReducer::Spectrum{});
        const bool first = reducer.FoldKeyboard();
        const bool second = reducer.FoldKeyboard();
        EXPECT_FALSE(second);
        if (first) {
            due.push_back(frame);
        }
        if (frame == 1) {
            // (0 + 600) / 4 = 150, then (150 + 600) / 4 = 187.
            EXPECT_EQ(reducer.KeyboardMeans()[0], 187);
        }
    }
    EXPECT_EQ(due, (std::vector<int>{3, 6, 9}));
}

TEST(AudioSpectrumReducer, MouseBandsGoToTheFirstTenValuesAndThePageGetsThemShifted) {
    AudioSpectrumReducer reducer;
    AudioSpectrumReducer::Spectrum frame{};
    for (int i = 0; i < 125; ++i) {
        // Integer division gives five neighbouring values the same level: values 0 to 4 hold 8, 5
        // to 9 hold 16, and 120 to 124 hold 200.
        frame[i] = 8 * (i / 5 + 1);  // every band of four values changes by 8 (b + 1)
    }
    reducer.BeginFrame(frame);
    EXPECT_FALSE(reducer.FoldKeyboard());
    // The keyboard is folded first, so the mouse fold then overwrites only outputs 0 to 9.
    EXPECT_FALSE(reducer.FoldMouse());
    for (int b = 0; b < 25; ++b) {
        ASSERT_EQ(reducer.KeyboardMeans()[b], 8 * (b + 1)) << b;  // (0 + 4 x 8(b + 1)) / 4
    }
    // Mouse means run separately from the keyboard's. Were they shared, band 0 would be folded
    // twice and give (8 + 32) / 4 = 10 instead of 8.
    for (int b = 0; b < 10; ++b) {
        ASSERT_EQ(reducer.MouseMeans()[b], 8 * (b + 1)) << b;
    }
    // Output 10 to 24 keep what the keyboard interface of the same frame put there.
    EXPECT_EQ(reducer.Output()[24], 200);
    // Value n of the shifted copy is output n + 1, so the first is band 1 with 16. The last has no
    // successor and is 0.
    const AudioSpectrumReducer::Spectrum shifted = reducer.OutputShiftedByOne();
    EXPECT_EQ(shifted[0], 16);
    EXPECT_EQ(shifted[23], 200);
    EXPECT_EQ(shifted[499], 0);
}

TEST(AudioSpectrumReducer, ChangesWiderThanThirtyOneBitsKeepTheirLowBits) {
    AudioSpectrumReducer reducer;
    AudioSpectrumReducer::Spectrum frame{};
    frame[0] = INT_MIN;
    // This frame is begun but not folded, so its own change of 2^31 must not reach the mean.
    reducer.BeginFrame(frame);
    // The same array is reused, so the reducer has to hold its own copy of the previous values;
    // otherwise the change would be 0.
    frame[0] = INT_MAX;
    reducer.BeginFrame(frame);  // a change of 2^32 - 1
    reducer.FoldKeyboard();
    EXPECT_EQ(reducer.KeyboardMeans()[0], 0x3FFFFFFF);  // (2^32 - 1) / 4
}

}  // namespace
