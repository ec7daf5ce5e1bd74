/*
 * Reads identity numbers out of a HID path by searching for a marker and parsing the hexadecimal
 * digits behind it. The public functions differ only in the marker they hand to ParseAfter, and no
 * state is kept between calls. A result of 0 is ambiguous: "&mi_00" and a path without "&mi_" both
 * give it.
 */
#include "ondrel/device_io/DevicePath.h"

#include <cwctype>

namespace {

// Only the path's characters are lowered, so a marker must be passed in lower case or its letters
// never match. The first occurrence wins.
size_t FindNoCase(std::wstring_view path, std::wstring_view marker) {
    if (marker.size() > path.size()) {
        return std::wstring_view::npos;
    }
    for (size_t at = 0; at + marker.size() <= path.size(); ++at) {
        size_t i = 0;
        while (i < marker.size() &&
               std::towlower(static_cast<wint_t>(path[at + i])) == static_cast<wint_t>(marker[i])) {
            ++i;
        }
        if (i == marker.size()) {
            return at;
        }
    }
    return std::wstring_view::npos;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads as "%x" does: leading blanks, an optional "0x", then hexadecimal digits. The value
// wraps instead of overflowing; only its low 16 bits are used.
uint16_t ParseAfter(std::wstring_view path, std::wstring_view marker) {
    const size_t at = FindNoCase(path, marker);
    if (at == std::wstring_view::npos) {
        return 0;
    }
    std::wstring_view rest = path.substr(at + marker.size());
    while (!rest.empty() && std::iswspace(static_cast<wint_t>(rest.front()))) {
        rest.remove_prefix(1);
    }
    // The prefix is dropped only when a digit follows; otherwise parsing would stop at the "x" and
    // return 0.
    if (rest.size() > 2 && rest[0] == L'0' && (rest[1] == L'x' || rest[1] == L'X') &&
        HexDigit(rest[2]) >= 0) {
        rest.remove_prefix(2);
    }
    uint32_t value = 0;
    for (wchar_t c : rest) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            break;
        }
        // For "320f&pid_" the value grows 0x3, 0x32, 0x320, 0x320F, and "&" ends the loop.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

uint16_t ParseVidFromPath(std::wstring_view path) {
    return ParseAfter(path, L"vid_");
}
uint16_t ParsePidFromPath(std::wstring_view path) {
    return ParseAfter(path, L"pid_");
}
uint16_t ParseInterfaceFromPath(std::wstring_view path) {
    return ParseAfter(path, L"&mi_");
}
uint16_t ParseCollectionFromPath(std::wstring_view path) {
    return ParseAfter(path, L"&col");
}
