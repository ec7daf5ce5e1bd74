// Linux key codes and mouse buttons as hook records, and the headless capture source.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <vector>

#include "platform/base/Clock.h"
#include "platform/input/Capture.h"
#include "platform/input/KeyMap.h"

namespace {

using namespace platform::input;

// Each row is a Linux key code with the virtual key, scan code and extended flag it must give.
// Pairs that share a scan code stand side by side: Enter and keypad Enter are both 0x1C, and only
// the flag differs. Pause and Num Lock share 0x45, where Num Lock is the one with the flag.
TEST(KeyMapTest, KeysThatShareScanCodesAreToldApartByTheExtendedFlag) {
    struct Case {
        std::uint32_t code;
        std::uint16_t vk;
        std::uint8_t scan;
        bool extended;
    } cases[] = {
        {KEY_LEFTCTRL, 0xA2, 0x1D, false},   {KEY_RIGHTCTRL, 0xA3, 0x1D, true},
        {KEY_LEFTSHIFT, 0xA0, 0x2A, false},  {KEY_RIGHTSHIFT, 0xA1, 0x36, true},
        {KEY_LEFTALT, 0xA4, 0x38, false},    {KEY_RIGHTALT, 0xA5, 0x38, true},
        {KEY_LEFTMETA, 0x5B, 0x5B, true},    {KEY_RIGHTMETA, 0x5C, 0x5C, true},
        {KEY_ENTER, 0x0D, 0x1C, false},      {KEY_KPENTER, 0x0D, 0x1C, true},
        {KEY_PAUSE, 0x13, 0x45, false},      {KEY_NUMLOCK, 0x90, 0x45, true},
        {KEY_SYSRQ, 0x2C, 0x37, true},       {KEY_KPASTERISK, 0x6A, 0x37, false},
        {KEY_KPSLASH, 0x6F, 0x35, true},     {KEY_SLASH, 0xBF, 0x35, false},
        {KEY_HOME, 0x24, 0x47, true},        {KEY_KP7, 0x67, 0x47, false},
        {KEY_DELETE, 0x2E, 0x53, true},      {KEY_KPDOT, 0x6E, 0x53, false},
        {KEY_A, 0x41, 0x1E, false},          {KEY_F12, 0x7B, 0x58, false},
        {KEY_COMPOSE, 0x5D, 0x5D, true},     {KEY_CAPSLOCK, 0x14, 0x3A, false},
        {KEY_SCROLLLOCK, 0x91, 0x46, false}, {KEY_F13, 0x7C, 0x64, false},
        {KEY_MUTE, 0xAD, 0x20, true},        {KEY_VOLUMEDOWN, 0xAE, 0x2E, true},
        {KEY_VOLUMEUP, 0xAF, 0x30, true},    {KEY_PLAYPAUSE, 0xB3, 0x22, true},
        {KEY_NEXTSONG, 0xB0, 0x19, true},    {KEY_PREVIOUSSONG, 0xB1, 0x10, true},
        {KEY_STOPCD, 0xB2, 0x24, true},      {KEY_CALC, 0xB7, 0x21, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<KeyCodes> codes = MapLinuxKey(c.code);
        ASSERT_TRUE(codes.has_value());
        EXPECT_EQ(codes->virtualKey, c.vk);
        EXPECT_EQ(codes->scanCode, c.scan);
        EXPECT_EQ(codes->extended, c.extended);
        // X11 key codes are the Linux codes plus 8, so both lookups must end at the same key.
        EXPECT_EQ(MapX11KeyCode(c.code + 8)->virtualKey, c.vk);
    }
    EXPECT_FALSE(MapLinuxKey(KEY_POWER).has_value());
    EXPECT_FALSE(MapLinuxKey(0xFFFF).has_value());
    // Below the offset of 8 there is no Linux code; 3 - 8 must not wrap round to some large number
    // that is then looked up.
    EXPECT_FALSE(MapX11KeyCode(3).has_value());
}

// Scan code and flag together must identify a key, or two keys could not be told apart in a hook
// record. Virtual keys may repeat, as 0x0D does for both Enter keys.
TEST(KeyMapTest, NoTwoKeysGiveTheSameScanCodeAndFlag) {
    std::vector<std::pair<int, bool>> seen;
    // Goes through the whole range of Linux codes, whose highest is 0x2FF. Codes without a mapping
    // are skipped.
    for (std::uint32_t code = 0; code < 0x300; ++code) {
        const std::optional<KeyCodes> codes = MapLinuxKey(code);
        if (!codes) {
            continue;
        }
        const std::pair<int, bool> key{codes->scanCode, codes->extended};
        for (const auto& other : seen) {
            EXPECT_NE(other, key) << "Linux key " << code;
        }
        seen.push_back(key);
    }
}

// Buttons are numbered as in X11: 1 left, 2 middle, 3 right, 8 and 9 the side buttons. The two
// side buttons share their messages, 0x20B down and 0x20C up, so only xButton tells them apart; it
// is 0 for the others.
TEST(KeyMapTest, ButtonsAndSideButtons) {
    struct Case {
        unsigned button;
        bool pressed;
        std::uint32_t message;
        std::uint16_t xButton;
    } cases[] = {
        {1, true, 0x201, 0}, {1, false, 0x202, 0}, {3, true, 0x204, 0}, {3, false, 0x205, 0},
        {2, true, 0x207, 0}, {2, false, 0x208, 0}, {8, true, 0x20B, 1}, {8, false, 0x20C, 1},
        {9, true, 0x20B, 2}, {9, false, 0x20C, 2},
    };
    for (const Case& c : cases) {
        const std::optional<ButtonMessage> mapped = MapButton(c.button, c.pressed);
        ASSERT_TRUE(mapped.has_value()) << c.button;
        EXPECT_EQ(mapped->message, c.message);
        EXPECT_EQ(mapped->xButton, c.xButton);
    }
    // X11 reports wheel steps as presses of buttons 4 to 7, and these must not turn into clicks.
    // Button 10 has no message either.
    for (unsigned wheel : {4u, 5u, 6u, 7u, 10u}) {
        EXPECT_FALSE(MapButton(wheel, true).has_value());
    }
}

TEST(KeyMapTest, LockKeysPassThrough) {
    for (std::uint32_t code : {KEY_CAPSLOCK, KEY_NUMLOCK, KEY_SCROLLLOCK}) {
        EXPECT_TRUE(IsPassThroughKey(MapLinuxKey(code)->virtualKey));
    }
    // Pause is here because it shares scan code 0x45 with Num Lock, yet it must not pass through.
    for (std::uint32_t code : {KEY_A, KEY_PAUSE, KEY_LEFTCTRL}) {
        EXPECT_FALSE(IsPassThroughKey(MapLinuxKey(code)->virtualKey));
    }
}

// Keeps what the capture source delivers, in order of arrival, for the tests to look at.
class RecordingSink : public CaptureSink {
public:
    // The result decides what happens to the key: true keeps it from the programs, false lets it
    // go on to them. OnMouse returns nothing, so a watcher cannot hold back a button.
    bool OnKey(std::uint32_t message, const KeyHookRecord& record) override {
        keys.push_back({message, record});
        return swallow;
    }
    void OnMouse(std::uint32_t message, const MouseHookRecord& record) override {
        buttons.push_back({message, record});
    }
    bool swallow = true;
    std::vector<std::pair<std::uint32_t, KeyHookRecord>> keys;
    std::vector<std::pair<std::uint32_t, MouseHookRecord>> buttons;
};

TEST(HeadlessCaptureTest, KeysGoToTheSinkWhileCapturingAndToProgramsOtherwise) {
    // Gives the hook records a known time; the record below must carry this 5000.
    platform::VirtualClock clock(5000);
    platform::ScopedClockOverride scoped(clock);
    HeadlessCaptureSource source;
    RecordingSink sink;
    // InjectKey returns true if the key reached the programs. Nothing is capturing yet, so this
    // press does, and the sink never sees it.
    EXPECT_TRUE(source.InjectKey(KEY_A, true));
    ASSERT_TRUE(source.StartKeys(&sink, nullptr));
    // Now the sink gets the key and swallows it, so it does not reach the programs.
    EXPECT_FALSE(source.InjectKey(KEY_A, false));
    ASSERT_EQ(sink.keys.size(), 1u);
    EXPECT_EQ(sink.keys[0].first, kWmKeyUp);
    EXPECT_EQ(sink.keys[0].second.vkCode, 0x41u);
    EXPECT_EQ(sink.keys[0].second.scanCode, 0x1Eu);
    EXPECT_EQ(sink.keys[0].second.flags, kLlkhfUp);
    EXPECT_EQ(sink.keys[0].second.time, 5000u);

    sink.swallow = false;
    // The sink sees this key as well but does not swallow it, so it counts on both sides.
    EXPECT_TRUE(source.InjectKey(KEY_CAPSLOCK, true));
    source.StopKeys();
    EXPECT_TRUE(source.InjectKey(KEY_B, true));
    EXPECT_EQ(sink.keys.size(), 2u);
    // The programs got A down, Caps Lock and B; the sink got A up and Caps Lock. Index 1 is
    // therefore Caps Lock, virtual key 0x14.
    ASSERT_EQ(source.KeysReachingPrograms().size(), 3u);
    EXPECT_EQ(source.KeysReachingPrograms()[1].record.vkCode, 0x14u);

    // Makes the next StartKeys fail, which must leave the source not capturing.
    source.FailNextStart();
    EXPECT_FALSE(source.StartKeys(&sink, nullptr));
    EXPECT_FALSE(source.CapturingKeys());
}

// The message kind is chosen anew for each event from the Alt and Ctrl state at that moment, not
// remembered per key: A goes down as a system key and comes up as a plain one.
TEST(HeadlessCaptureTest, AltMakesSystemKeysUnlessCtrlIsHeld) {
    HeadlessCaptureSource source;
    RecordingSink sink;
    ASSERT_TRUE(source.StartKeys(&sink, nullptr));
    source.InjectKey(KEY_LEFTALT, true);
    source.InjectKey(KEY_A, true);
    source.InjectKey(KEY_RIGHTCTRL, true);
    source.InjectKey(KEY_B, true);
    source.InjectKey(KEY_RIGHTCTRL, false);
    source.InjectKey(KEY_LEFTALT, false);
    source.InjectKey(KEY_A, false);
    ASSERT_EQ(sink.keys.size(), 7u);
    // The press of Ctrl already counts as Ctrl held, so it is plain, like B after it. Its release
    // leaves only Alt held and is a system key again. The release of Alt is still a system key; A
    // after it is not.
    const std::uint32_t expected[] = {kWmSysKeyDown, kWmSysKeyDown, kWmKeyDown, kWmKeyDown,
                                      kWmSysKeyUp, kWmSysKeyUp, kWmKeyUp};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(sink.keys[i].first, expected[i]) << i;
    }
    EXPECT_EQ(sink.keys[1].second.flags & kLlkhfAltDown, kLlkhfAltDown);
    EXPECT_EQ(sink.keys[2].second.flags & kLlkhfExtended, kLlkhfExtended);
}

TEST(HeadlessCaptureTest, ButtonsReachEveryWatcherWithTheirPointAndXButton) {
    HeadlessCaptureSource source;
    RecordingSink first;
    RecordingSink second;
    source.AddMouseWatcher(&first);
    source.AddMouseWatcher(&second);
    // Adding the same watcher again must not deliver twice: `first` ends up with two records, not
    // more.
    source.AddMouseWatcher(&first);
    source.InjectButton(9, true, 10, -20);
    // Button 4 is a wheel step and reaches no watcher.
    source.InjectButton(4, true, 0, 0);
    source.RemoveMouseWatcher(&second);
    // Only `first` is still watching, so this is its second record, while `second` stays at one.
    source.InjectButton(1, false, 1, 2);
    ASSERT_EQ(first.buttons.size(), 2u);
    ASSERT_EQ(second.buttons.size(), 1u);
    EXPECT_EQ(first.buttons[0].first, kWmXButtonDown);
    EXPECT_EQ(first.buttons[0].second.x, 10);
    EXPECT_EQ(first.buttons[0].second.y, -20);
    // The high 16 bits of mouseData say which side button it was; button 9 is the second.
    EXPECT_EQ(first.buttons[0].second.mouseData >> 16, kXButton2);
    EXPECT_EQ(first.buttons[1].first, kWmLButtonUp);
}

}  // namespace
