/*
 * Tests conversion between UTF-8, UTF-16 and wide strings, above all how ill-formed input is
 * replaced by U+FFFD. Expected texts are written once as code points, and two helpers turn them
 * into the wide and UTF-16 forms, so both decoders are held to the same table. Valid cases are
 * also encoded back and must give the original bytes. Two more tests feed the encoders unpaired
 * surrogates and values outside Unicode.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Utf.h"

using namespace platform;

namespace {

struct FromUtf8Case {
    const char* what;
    std::string utf8;
    std::u32string expected;  // code points; U+FFFD for each ill-formed part
};

void PrintTo(const FromUtf8Case& c, std::ostream* out) {
    *out << c.what;
}

// Copies one code point into one element, which relies on the 32-bit wchar_t of Linux.
std::wstring Wide(const std::u32string& text) {
    return std::wstring(text.begin(), text.end());
}

std::u16string Utf16(const std::u32string& text) {
    std::u16string out;
    for (const char32_t c : text) {
        if (c >= 0x10000) {
            // Code points above U+FFFF are split into a pair. For U+1F600, subtracting 0x10000
            // leaves 0xF600; its upper bits, 0x3D, give 0xD83D and its lower ten bits, 0x200, give
            // 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

const char32_t R = 0xFFFD;

}  // namespace

class UtfFromUtf8 : public ::testing::TestWithParam<FromUtf8Case> {};

TEST_P(UtfFromUtf8, DecodesToWideAndUtf16AlikeAndValidTextRoundTrips) {
    const FromUtf8Case& c = GetParam();
    EXPECT_EQ(WideFromUtf8(c.utf8), Wide(c.expected));
    EXPECT_EQ(Utf16FromUtf8(c.utf8), Utf16(c.expected));
    // A replacement cannot be turned back into the bytes it stands for: "\x80x" would return as EF
    // BF BD 78. Hence only cases without U+FFFD are encoded again.
    if (c.expected.find(R) == std::u32string::npos) {
        EXPECT_EQ(Utf8FromWide(WideFromUtf8(c.utf8)), c.utf8);
        EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(c.utf8)), c.utf8);
    }
}

// The number of replacements is part of the contract. E6 96 is a proper start of a three-byte
// character, so when cut off it counts as one. In E0 80 AF the 80 may not follow E0, so no valid
// start exists and each byte gets its own.
INSTANTIATE_TEST_SUITE_P(
    Table, UtfFromUtf8,
    ::testing::Values(FromUtf8Case{"ascii with nul", std::string("a\0b", 3), {U'a', 0, U'b'}},
                      FromUtf8Case{"two three and four bytes",
                                   "\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80",
                                   {0xE9, 0x6587, 0x1F600}},
                      FromUtf8Case{"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
                      FromUtf8Case{"lone continuation", "\x80x", {R, U'x'}},
                      FromUtf8Case{"invalid lead bytes", "\xC0\xC1\xF5\xFF", {R, R, R, R}},
                      FromUtf8Case{"overlong slash in two bytes", "\xC0\xAF", {R, R}},
                      FromUtf8Case{"overlong in three bytes", "\xE0\x80\xAF", {R, R, R}},
                      FromUtf8Case{"overlong in four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
                      FromUtf8Case{"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
                      FromUtf8Case{"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
                      FromUtf8Case{"truncated at the end", "a\xE6\x96", {U'a', R}},
                      FromUtf8Case{"truncated before ascii", "\xF0\x9F\x98z", {R, U'z'}},
                      FromUtf8Case{"truncated before a new lead", "\xE6\xC3\xA9", {R, 0xE9}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Utf, Utf16PairsBecomeOneCharacterAndUnpairedSurrogatesBecomeReplacements) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    // An unpaired high surrogate must not swallow the unit after it: D83D before "A" gives a
    // replacement and then "A". In D83D D83D DE00 only the first unit is replaced, and the second
    // still pairs with DE00.
    for (const Case& c : {
             Case{u"A\u00e9", "A\xC3\xA9"},
             Case{{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
             Case{{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
             Case{{0xD83D}, "\xEF\xBF\xBD"},
             Case{{0xD83D, u'A'},
                  "\xEF\xBF\xBD"
                  "A"},
             Case{{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
         }) {
        EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
    }
}

TEST(Utf, WideValuesThatAreNoCharacterBecomeReplacements) {
    // The bad values are both ends of the surrogate range, the first number past U+10FFFF, and -1,
    // which is out of range whether wchar_t is signed or not. The final "k" shows that conversion
    // carries on after them.
    const std::wstring wide{static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF),
                            static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1), L'k'};
    EXPECT_EQ(Utf8FromWide(wide),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "k");
}
