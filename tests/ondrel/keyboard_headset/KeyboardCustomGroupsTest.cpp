// The custom colour groups of light mode 20: what reaches the frame, and what the page is asked
// to do (profile, light control, keyboard) in which order.

#include "KeyboardLightFixture.h"

namespace keyboard_light_test {
namespace {

using Calls = std::vector<std::string>;
using Source = KeyboardLightEffects::SettingsSource;

// Each test sets up the host and fills the frame, runs an entry point of effects_, then compares
// the frame, the stored groups and the host's ordered call log. The log is cleared between steps,
// so each expectation covers only the calls since the last clear. The sentinel's level 77 appears
// in no stored or painted colour, so a 77 found afterwards shows that the old level was kept.
const Rgbl kSentinel = {9, 8, 7, 77};

TEST_F(KeyboardLightTest, LoadingAGroupShowsItsStoredColoursAndSendsThem) {
    host_.profileGroup = 2;
    host_.stored[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    FillFrame(kSentinel);
    effects_.StartMode(20, Source::Profile);
    // No "set" or "save": loading a group must not write the profile.
    EXPECT_EQ(host_.calls, (Calls{"get 2", "select 2", "write"}));
    EXPECT_EQ(Led(0), (Rgbl{1, 2, 3, 4}));
    EXPECT_EQ(Led(1), (Rgbl{5, 6, 7, 8}));
    EXPECT_EQ(Led(169), (Rgbl{0, 0, 0, 0}));  // the profile pads the group with zeros

    host_.calls.clear();
    effects_.ReloadCustomGroupColours();  // the same, without the light control
    EXPECT_EQ(host_.calls, (Calls{"get 2", "write"}));
}

TEST_F(KeyboardLightTest, ColoursReadFromTheKeyboardLandInTheProfileBeforeTheyAreSent) {
    Settings({.mode = 20, .customGroup = 1});
    KeyboardLightEffects::LedMap keys;
    keys.fill(KeyboardLightEffects::kNoPosition);
    KeyboardLightEffects::LedMap light = keys;
    // A light position counts three-byte colours: position 3 reads bytes 9 to 11.
    light[0] = 3;
    // 170 * 3 = 510, so red and green would fit and blue would be byte 512, one past the end.
    light[2] = 170;  // its bytes would lie past the 512-byte block
    light[3] = 169;  // the last position inside it
    effects_.SetLedMaps(keys, light);
    host_.keyboardBlock[9] = 11;
    host_.keyboardBlock[10] = 12;
    host_.keyboardBlock[11] = 13;
    host_.keyboardBlock[507] = 21;
    host_.keyboardBlock[508] = 22;
    host_.keyboardBlock[509] = 23;
    // The last two bytes are filled so that a partial read for position 170 would show up as 99 in
    // entry 2.
    host_.keyboardBlock[510] = 99;
    host_.keyboardBlock[511] = 99;
    FillFrame(kSentinel);

    effects_.StartMode(20, Source::Keyboard);
    // "set" comes before "get" because the frame is reloaded from the profile, not filled straight
    // from the block.
    EXPECT_EQ(host_.calls, (Calls{"read 1", "set 1", "get 1", "write"}));
    const auto& stored = host_.stored[1];
    ASSERT_EQ(stored.size(), 170u);
    auto rgbl = [](const CustomLightColor& c) { return Rgbl{c.red, c.green, c.blue, c.alpha}; };
    EXPECT_EQ(rgbl(stored[0]), (Rgbl{11, 12, 13, 77}));  // levels are kept
    EXPECT_EQ(rgbl(stored[1]), kSentinel);               // no light position
    EXPECT_EQ(rgbl(stored[2]), kSentinel);
    EXPECT_EQ(rgbl(stored[3]), (Rgbl{21, 22, 23, 77}));
    EXPECT_EQ(Led(3), (Rgbl{21, 22, 23, 77}));
}

TEST_F(KeyboardLightTest, AFailedKeyboardReadKeepsTheStoredColours) {
    Settings({.mode = 20, .customGroup = 1});
    KeyboardLightEffects::LedMap map;
    map.fill(0);  // every LED would read the block's first bytes
    effects_.SetLedMaps(map, map);
    host_.stored[1] = {{1, 1, 1, 1}};
    host_.readSucceeds = false;
    FillFrame(kSentinel);
    effects_.ReadCustomKeyColours();
    // Without a "set", the stored group stays one entry long; the reload still replaces the
    // sentinel and pads with zeros.
    EXPECT_EQ(host_.calls, (Calls{"read 1", "get 1"}));
    EXPECT_EQ(host_.stored[1].size(), 1u);
    EXPECT_EQ(Led(0), (Rgbl{1, 1, 1, 1}));
    EXPECT_EQ(Led(1), (Rgbl{0, 0, 0, 0}));
}

TEST_F(KeyboardLightTest, FillingPaintsEveryKeyAndStoresOnlyASelectedGroup) {
    Settings({.mode = 20});
    FillFrame(kSentinel);
    // With no row selected the frame is still painted and sent, but nothing is stored.
    host_.selectedRow = -1;
    effects_.FillCustomGroupColours(true);
    EXPECT_EQ(host_.calls, (Calls{"write"}));
    EXPECT_EQ(Led(0), (Rgbl{200, 100, 50, 77}));
    EXPECT_EQ(Led(169), (Rgbl{200, 100, 50, 77}));

    host_.calls.clear();
    host_.selectedRow = 4;
    // False paints black; the levels stay at 77.
    effects_.FillCustomGroupColours(false);
    EXPECT_EQ(host_.calls, (Calls{"write", "set 4", "save"}));
    EXPECT_EQ(Led(169), (Rgbl{0, 0, 0, 77}));
    ASSERT_EQ(host_.stored[4].size(), 170u);
    EXPECT_EQ(host_.stored[4][169].alpha, 77);
}

TEST_F(KeyboardLightTest, AGroupOutsideTheRangeSelectsNothing) {
    effects_.SetCustomGroup(3);
    EXPECT_EQ(host_.calls, (Calls{"select 3", "store 3", "save"}));
    host_.calls.clear();
    effects_.SetCustomGroup(-1);
    effects_.SetCustomGroup(256);
    // Cut to a byte, 300 would become group 44; instead the load ends before any "get".
    host_.profileGroup = 300;
    FillFrame(kSentinel);
    effects_.LoadCustomGroupColours();
    EXPECT_TRUE(host_.calls.empty());
    EXPECT_EQ(Led(0), kSentinel);
}

}  // namespace
}  // namespace keyboard_light_test
