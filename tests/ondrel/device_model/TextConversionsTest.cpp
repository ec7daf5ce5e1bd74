/*
 * These tests check the conversions between loosely typed JSON or text and the fixed byte records
 * and strings of the device model. Most are driven by a table: a row gives an input with its
 * expected result, and one loop runs them all, naming the row through SCOPED_TRACE when it fails.
 * The record tests first fill the target with a marker byte, then compare it after the call, so
 * they show both what was written and what was left alone. Small builders above the tests make the
 * JSON events, light items and filled records.
 */
#include "ondrel/device_model/TextConversions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

struct SplitCase {
    const wchar_t* name;
    bool split;
    const wchar_t* prefix;  // expected when split
    int index;              // expected when split
};

TEST(SplitNameIndexTest, SplitsAtTheLastUnderscoreAndRefusesBadIndexes) {
    // The prefix keeps its underscore: "a_b_12" gives "a_b_" and 12. The text after it is read
    // leniently, so blanks, a plus sign and a tail are accepted, and text without digits counts as
    // 0. A missing underscore, a negative number or a value past 2147483647 is refused, while "-0"
    // is just 0.
    const SplitCase cases[] = {
        {L"DPI_slider_3", true, L"DPI_slider_", 3},
        {L"a_b_12", true, L"a_b_", 12},
        {L"key_Op_tab", true, L"key_Op_", 0},
        {L"bullet_op_", true, L"bullet_op_", 0},
        {L"_7", true, L"_", 7},
        {L"magic_option_ 42", true, L"magic_option_", 42},
        {L"magic_option_+5", true, L"magic_option_", 5},
        {L"magic_option_12ab", true, L"magic_option_", 12},
        {L"x_2147483647", true, L"x_", 2147483647},
        {L"x_-0", true, L"x_", 0},
        {L"nounderscore", false, nullptr, 0},
        {L"", false, nullptr, 0},
        {L"x_-1", false, nullptr, 0},
        {L"x_ -25", false, nullptr, 0},
        {L"x_2147483648", false, nullptr, 0},
        {L"x_99999999999999999999999", false, nullptr, 0},
        {L"x_-2147483648", false, nullptr, 0},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "name " << c.name);
        // These start values appear in no row's expected result, so a refused name that still
        // wrote to either output would be noticed.
        std::wstring prefix = L"untouched";
        int index = -77;
        EXPECT_EQ(SplitNameIndex(c.name, prefix, index), c.split);
        if (c.split) {
            EXPECT_EQ(prefix, c.prefix);
            EXPECT_EQ(index, c.index);
        } else {
            EXPECT_EQ(prefix, L"untouched");
            EXPECT_EQ(index, -77);
        }
    }
}

// The parameters are Json::Value rather than int or text, so a row can put a wrong type into any
// one member and keep the others valid.
Json::Value Event(const Json::Value& action, const Json::Value& button, const Json::Value& delay,
                  const Json::Value& type) {
    Json::Value event(Json::objectValue);
    event["Action"] = action;
    event["Button"] = button;
    event["Delay"] = delay;
    event["Type"] = type;
    return event;
}

struct MacroCase {
    const char* what;
    Json::Value event;
    bool fits;
    // The order is delay low byte, delay high byte, type with the press bit, then button. For a
    // press with delay "300", type 1 and button 1, 300 is 0x012C and gives 2C 01, 1 with bit 0x80
    // gives 81, and the button gives 01.
    std::array<uint8_t, 4> bytes;  // all zero when it does not fit
    // With ExactDown only the lower-case "down" sets the press bit, so "Down" becomes a release.
    // DownAnyCase accepts other capitals too.
    PressSpelling spelling = PressSpelling::ExactDown;
};

TEST(ReadMacroEventTest, DecodesEventsThatFitTheirRecordAndRefusesAllOthers) {
    Json::Value array(Json::arrayValue);
    array.append(1);
    // The limits follow from the record: the delay has 16 bits, the button 8, and the type 7
    // because its top bit marks a press. That is why type 127 fits and 0x81 is refused. A missing
    // member counts as zero, but one of the wrong type refuses the event.
    const MacroCase cases[] = {
        {"press", Event("down", 1, "300", 1), true, {0x2C, 0x01, 0x81, 0x01}},
        {"release", Event("up", 1, "300", 1), true, {0x2C, 0x01, 0x01, 0x01}},
        {"capital Down is a release in a macro", Event("Down", 1, "300", 1), true,
         {0x2C, 0x01, 0x01, 0x01}},
        {"capital DOWN is a press in a recoil file", Event("DOWN", 1, "300", 4), true,
         {0x2C, 0x01, 0x84, 0x01}, PressSpelling::DownAnyCase},
        {"largest values", Event("up", 255, "65535", 127), true, {0xFF, 0xFF, 0x7F, 0xFF}},
        {"delay as number", Event("down", 1, 500, 1), true, {0xF4, 0x01, 0x81, 0x01}},
        {"delay text with blanks and tail", Event("up", 1, "  20ms", 5), true, {20, 0, 5, 1}},
        {"all missing", Json::Value(Json::objectValue), true, {0, 0, 0, 0}},
        {"delay 65536", Event("up", 4, "65536", 10), false, {}},
        {"delay 70000 as number", Event("up", 4, 70000, 10), false, {}},
        {"negative delay", Event("down", 2, "-1", 9), false, {}},
        {"delay past int range", Event("up", 1, "99999999999", 1), false, {}},
        {"button 256", Event("up", 0x100, "0", 10), false, {}},
        {"negative button", Event("up", -1, "0", 10), false, {}},
        {"type with the press bit", Event("up", 1, "0", 0x81), false, {}},
        {"huge type number", Event("up", 1, "10", Json::UInt64(1) << 40), false, {}},
        {"type as text", Event("down", 1, "10", "1"), false, {}},
        {"button as array", Event("up", array, "10", 1), false, {}},
        {"button true", Event("up", true, "10", 1), false, {}},
        {"delay as object", Event("up", 1, Json::Value(Json::objectValue), 1), false, {}},
        {"action as number", Event(1, 1, "10", 1), false, {}},
        {"not an object", Json::Value("down"), false, {}},
        {"null", Json::Value(), false, {}},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.what);
        MacroEventRecord record{};
        // Filling with 0xEE proves that a refused event clears the record rather than leaving it
        // as it was. The copy below needs a record of no more than four bytes, the size of the
        // array.
        std::memset(&record, 0xEE, sizeof(record));
        EXPECT_EQ(ReadMacroEvent(c.event, record, c.spelling), c.fits);
        std::array<uint8_t, 4> bytes{};
        std::memcpy(bytes.data(), &record, sizeof(record));
        EXPECT_EQ(bytes, c.bytes);
    }
}

Json::Value LightItem(int mode, int brightness, int speed, bool direction, bool multi, int red,
                      int green, int blue) {
    Json::Value item(Json::objectValue);
    item["LEDREGMode"] = mode;
    item["LEDBrightness"] = brightness;
    item["LEDSpeed"] = speed;
    item["LEDDirection"] = direction;
    item["LEDMultiColor"] = multi;
    item["red"] = red;
    item["green"] = green;
    item["blue"] = blue;
    return item;
}

// Every byte gets the same value, including those no test sets by name, so any byte that differs
// later was written by the call under test.
LightInfo Filled(uint8_t byte) {
    LightInfo info{};
    std::memset(&info, byte, sizeof(info));
    return info;
}

TEST(ReadLedEffectListTest, FillsPresentItemsZeroesMissingOnesAndKeepsOtherBytes) {
    // Each member shows one conversion: text and an array give 0, 2.9 is cut to 2, the number 5 as
    // a flag gives 1, and true gives 1 for blue. Numbers too wide for a byte keep their low eight
    // bits, so 0x1FF and -1 both end as 0xFF. The record still gets its set flag, because the item
    // is an object.
    Json::Value wrongTypes(Json::objectValue);
    wrongTypes["LEDREGMode"] = "3";
    wrongTypes["LEDBrightness"] = Json::Value(Json::arrayValue);
    wrongTypes["LEDSpeed"] = 2.9;
    wrongTypes["LEDDirection"] = "true";
    wrongTypes["LEDMultiColor"] = 5;
    wrongTypes["red"] = 0x1FF;
    wrongTypes["green"] = -1;
    wrongTypes["blue"] = true;

    Json::Value list(Json::arrayValue);
    list.append(LightItem(7, 4, 3, true, false, 255, 128, 1));
    list.append(Json::Value());  // a null item
    list.append(wrongTypes);
    list.append(42);  // not an object
    // positions 4 and 5 are past the end of the list

    std::vector<LightInfo> records(7, Filled(0xAA));
    // The list has four items, the count is 6 and the vector has 7 records. Positions 4 and 5 are
    // therefore cleared like the null item, and record 6 must stay as it was.
    EXPECT_TRUE(ReadLedEffectList(list, records, 6));

    struct Expected {
        uint8_t mode, brightness, speed, direction, multiColor, red, green, blue, setFlag;
    };
    const Expected expected[] = {
        {7, 4, 3, 1, 0, 255, 128, 1, 1},   {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 2, 0, 1, 0xFF, 0xFF, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        const LightInfo& r = records[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.mode, e.mode);
        EXPECT_EQ(r.brightness, e.brightness);
        EXPECT_EQ(r.speed, e.speed);
        EXPECT_EQ(r.direction, e.direction);
        EXPECT_EQ(r.multiColor, e.multiColor);
        EXPECT_EQ(r.red, e.red);
        EXPECT_EQ(r.green, e.green);
        EXPECT_EQ(r.blue, e.blue);
        EXPECT_EQ(r.setFlag, e.setFlag);
        // bytes 8, 9 and 11 to 13 are not the list's
        EXPECT_EQ(r.notStored[0], 0xAA);
        EXPECT_EQ(r.notStored[1], 0xAA);
        EXPECT_EQ(r.zzccMode, 0xAA);
        EXPECT_EQ(r.customGroup, 0xAA);
        EXPECT_EQ(r.previousMode, 0xAA);
    }
    // beyond count nothing changes
    const LightInfo untouched = Filled(0xAA);
    // The whole record is compared, so a write to any of its bytes past the count is found, not
    // just one to a named field.
    EXPECT_EQ(std::memcmp(&records[6], &untouched, sizeof(LightInfo)), 0);
}

TEST(ReadLedEffectListTest, ToleratesNoArrayAndACountPastTheVector) {
    // The count of 5 exceeds the two records, so filling has to stop at the end of the vector. A
    // value that is not an array acts as an empty list: the call still returns true and clears the
    // records.
    std::vector<LightInfo> records(2, Filled(0x55));
    EXPECT_TRUE(ReadLedEffectList(Json::Value("not a list"), records, 5));
    for (const LightInfo& r : records) {
        EXPECT_EQ(r.mode, 0);
        EXPECT_EQ(r.setFlag, 0);
        EXPECT_EQ(r.zzccMode, 0x55);
    }
}

// Both directions share this row type; each test feeds one text in and expects the other.
struct Utf8Case {
    const char* what;
    std::string utf8;
    std::wstring wide;
};

TEST(TextConversionTest, Utf8ToUiDecodesAndReplacesIllFormedInput) {
    // The number of replacement characters matters. A sequence cut off after two good bytes gives
    // one, but the overlong form and the encoded surrogate give one for each byte. The zero-byte
    // row passes its length of 5, because a plain literal would already end at the zero before the
    // conversion saw it.
    const Utf8Case cases[] = {
        {"ascii", "Profile1", L"Profile1"},
        {"empty", "", L""},
        {"latin and cjk", "Prof\xC3\xADl \xE9\xBC\xA0\xE6\xA0\x87", L"Prof\u00EDl \u9F20\u6807"},
        {"outside the basic plane", "a\xF0\x9F\x8E\xAE", L"a\U0001F3AE"},
        {"stops at a zero byte", std::string("ab\0cd", 5), L"ab"},
        {"lone continuation byte", "a\x80z", L"a\uFFFDz"},
        {"truncated sequence", "a\xE9\xBC", L"a\uFFFD"},
        {"overlong form", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", L"\uFFFD"},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8ToUi(c.utf8), c.wide);
        EXPECT_EQ(Utf8ToCString(c.utf8), c.wide);
    }
}

TEST(TextConversionTest, WideToUtf8EncodesAndReplacesUnpairedSurrogates) {
    const Utf8Case cases[] = {
        {"ascii", "macro_1", L"macro_1"},
        {"latin and cjk", "\xC3\xA9\xE9\xBC\xA0", L"\u00E9\u9F20"},
        {"outside the basic plane", "\xF0\x9F\x8E\xAE!", L"\U0001F3AE!"},
        {"unpaired surrogate", "a\xEF\xBF\xBD", std::wstring(L"a") + wchar_t(0xD800)},
        {"stops at a zero character", "ab", std::wstring(L"ab\0cd", 5)},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
    }
    // A round trip keeps every valid text.
    const std::wstring name = L"\u914D\u7F6E Profile \U0001F600";
    EXPECT_EQ(Utf8ToUi(WideToUtf8(name)), name);
}

// Two zero bytes must follow the text, even an empty one.
TEST(TextConversionTest, WideToAnsiGivesAZeroPaddedBuffer) {
    EXPECT_EQ(WideToAnsi(nullptr), nullptr);
    const auto empty = WideToAnsi(L"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(empty[1], '\0');
    // The last character takes two bytes in UTF-8, so the text fills indexes 0 to 5 and the
    // padding is checked at 6 and 7.
    const auto version = WideToAnsi(L"1.2.\u00E9");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version.get(), "1.2.\xC3\xA9");
    EXPECT_EQ(version[6], '\0');
    EXPECT_EQ(version[7], '\0');
}

TEST(TextConversionTest, FormatHex8) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "00000000"}, {0xFFFFFFFF, "FFFFFFFF"}, {0x1A2B, "00001A2B"}, {0xDEADBEEF, "DEADBEEF"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatHex8(value), text);
    }
}

TEST(TextConversionTest, RemoveCharRemovesInPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.30", "1230"}, {"1230", "1230"}, {"...", ""}, {"", ""}, {".a.", "a"}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        std::string text(before);
        // This makes the terminator an element of the string, so the in-place rewrite stays within
        // the string's own elements even when the text is empty.
        text.push_back('\0');
        char* end = RemoveChar(text.data(), '.');
        EXPECT_STREQ(text.c_str(), after);
        // The result points at the new terminator: "1.2.30" shrinks to "1230" and the pointer is
        // four characters in.
        EXPECT_EQ(end, text.data() + std::strlen(after));
        EXPECT_EQ(*end, '\0');
    }
    EXPECT_EQ(RemoveChar(nullptr, '.'), nullptr);
}

TEST(TextConversionTest, IsBlank) {
    // Unicode spaces such as the ideographic and the no-break space count as blank, but the
    // zero-width space U+200B does not. An empty text is blank.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"", true},     {L"   ", true},       {L"\t\r\n\v\f", true}, {L"\u3000\u00A0", true},
        {L" a ", false}, {L"\tname\n", false}, {L"_", false},         {L"\u200B", false},
    };
    for (const auto& [text, blank] : cases) {
        SCOPED_TRACE(testing::Message() << "text " << text);
        EXPECT_EQ(IsBlank(text), blank);
    }
}

TEST(DeviceRecordsTest, LedEffectLaysOutTimeAndCycleAfterEightZeroBytes) {
    LedEffect effect{};
    effect.mode = 1;
    effect.blue = 8;
    effect.time = 0x01020304;
    effect.cycle = -1;
    uint8_t bytes[sizeof(LedEffect)];
    std::memcpy(bytes, &effect, sizeof(effect));
    // The time starts at byte 16 with its lowest byte first, so 0x01020304 reads 4, 3, 2, 1, and a
    // cycle of -1 fills the last four bytes with FF. This order holds on a little-endian host.
    const uint8_t expected[24] = {1, 0, 0, 0, 0, 0, 0, 8, 0,    0,    0,    0,
                                  0, 0, 0, 0, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(expected)), 0);
}

}  // namespace
