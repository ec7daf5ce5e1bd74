/*
 * Reads numbers, colours and rectangles from attribute text and supplies small comparison and
 * rectangle helpers. ParseInt, ParseRect and ParseSize share ReadNumber, which moves a position
 * through the text, while ParseColor scans hex digits itself. Nothing here keeps state or reports
 * an error: unreadable text yields a default.
 */
#include "platform/ui/UiText.h"

#include <algorithm>
#include <cwctype>

#include "platform/ui/UiDefines.h"

namespace platform::ui {

bool IntersectRect(RECT* result, const RECT& a, const RECT& b) {
    // Built in a local first, so result may point at a or b. {0,0,10,10} and {5,5,20,20} give
    // {5,5,10,10}.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) {
        // Rectangles that lie apart would give a right edge left of the left one; callers get all
        // zeros instead.
        r = RECT{};
        if (result) {
            *result = r;
        }
        return false;
    }
    if (result) {
        *result = r;
    }
    return true;
}

bool IsAcceptedDpi(int dpi) {
    for (int accepted : kAcceptedDpi) {
        if (accepted == dpi) {
            return true;
        }
    }
    return false;
}

bool IEquals(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::wstring ToLower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return out;
}

bool ParseBool(std::wstring_view value) {
    // Only the word ignores case; any other text, such as yes, is false.
    return IEquals(value, L"true") || value == L"1";
}

namespace {

// Reads one signed decimal number from pos; pos ends one past its last digit.
bool ReadNumber(std::wstring_view text, size_t& pos, int& out) {
    while (pos < text.size() && (text[pos] == L' ' || text[pos] == L'\t')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'-' || text[pos] == L'+')) {
        negative = text[pos] == L'-';
        ++pos;
    }
    long long value = 0;
    bool any = false;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        if (value < 1000000000LL) {
            value = value * 10 + (text[pos] - L'0');
        }
        any = true;
        ++pos;
    }
    if (!any) {
        // Leaves out untouched, so the caller's default survives.
        return false;
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

// The numbers of a comma list; each one is read from one character past the previous one.
void ReadNumbers(std::wstring_view text, int* out, int count) {
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        if (pos < text.size() && ReadNumber(text, pos, value)) {
            out[i] = value;
        }
        if (pos < text.size()) {
            // Skips one character whatever it is, which also gets past an empty entry: "4, 8,,2"
            // gives 4, 8, 0, 2.
            ++pos;
        } else {
            break;
        }
    }
}

}  // namespace

int ParseInt(std::wstring_view value, int fallback) {
    size_t pos = 0;
    int out = 0;
    return ReadNumber(value, pos, out) ? out : fallback;
}

DWORD ParseColor(std::wstring_view value) {
    while (!value.empty() && (value.front() == L'#' || value.front() == L' ')) {
        value.remove_prefix(1);
    }
    // A bare 0x keeps its prefix and still reads as 0, because the scan stops at the x.
    if (value.size() > 2 && value[0] == L'0' && (value[1] == L'x' || value[1] == L'X')) {
        value.remove_prefix(2);
    }
    uint32_t color = 0;
    size_t digits = 0;
    for (wchar_t c : value) {
        int nibble;
        if (c >= L'0' && c <= L'9') {
            nibble = c - L'0';
        } else if (c >= L'a' && c <= L'f') {
            nibble = c - L'a' + 10;
        } else if (c >= L'A' && c <= L'F') {
            nibble = c - L'A' + 10;
        } else {
            break;
        }
        color = (color << 4) | static_cast<uint32_t>(nibble);
        // Stops at 32 bits, so further digits cannot push the alpha out.
        if (++digits == 8) {
            break;
        }
    }
    // The digit count decides, not the value: 336699 becomes 0xFF336699, and 000000 becomes opaque
    // black, which RowText can tell from its unset 0.
    if (digits == 6) {
        color |= 0xFF000000u;
    }
    return color;
}

RECT ParseRect(std::wstring_view value) {
    int n[4] = {0, 0, 0, 0};
    ReadNumbers(value, n, 4);
    return RECT{n[0], n[1], n[2], n[3]};
}

SIZE ParseSize(std::wstring_view value) {
    int n[2] = {0, 0};
    ReadNumbers(value, n, 2);
    return SIZE{n[0], n[1]};
}

}  // namespace platform::ui
