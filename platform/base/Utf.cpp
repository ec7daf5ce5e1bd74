/*
 * Converts text through single code points: DecodeUtf8 reads one from UTF-8, AppendUtf8 writes
 * one, and the public functions loop over them. The decoder moves the caller's index itself, which
 * is why the loops that use it have no step of their own. Bad input is replaced inside these two
 * helpers, so the public functions have no failure to report.
 */
#include "platform/base/Utf.h"

#include <cstdint>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one code point at utf8[i] and advances i past it; an ill-formed sequence yields
// U+FFFD and consumes its longest valid prefix (at least one byte), as the Unicode standard
// recommends. The second-byte ranges exclude overlong forms, surrogates and values past U+10FFFF.
char32_t DecodeUtf8(std::string_view utf8, size_t& i) {
    const auto lead = static_cast<uint8_t>(utf8[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int continuation = 0;
    char32_t cp = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; like stray
    // continuation bytes, they fall through to the replacement.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        cp = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        cp = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < continuation; ++k) {
        if (i >= utf8.size()) {
            return kReplacement;
        }
        const auto next = static_cast<uint8_t>(utf8[i]);
        // The rejected byte is not consumed and starts the next decode, so E2 41 gives U+FFFD and
        // then "A" instead of losing the letter.
        if (next < low || next > high) {
            return kReplacement;
        }
        // The narrowed range holds for the second byte only.
        low = 0x80;
        high = 0xBF;
        // Each byte adds six low bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
        cp = (cp << 6) | (next & 0x3F);
        ++i;
    }
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || IsSurrogate(cp)) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        out += static_cast<wchar_t>(DecodeUtf8(utf8, i));
    }
    return out;
}

std::string Utf8FromWide(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        // Each wide character counts as a whole code point, so a surrogate pair stored in wide
        // text is not joined but becomes two U+FFFD.
        AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            // For U+1F600 the offset is 0xF600: its upper bits 0x3D give D83D and its low ten bits
            // 0x200 give DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // The reverse: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, and the extra step
            // skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, c);  // an unpaired surrogate becomes U+FFFD there
    }
    return out;
}

}  // namespace platform
