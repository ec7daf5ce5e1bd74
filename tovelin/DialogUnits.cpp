/*
 * Turns a layout written in dialog units into pixel attributes by text replacement.
 * ConvertDialogUnitLayout makes two passes with RewriteAttribute, first over the controls' dlu
 * values and then over the window's dlusize, and ParseNumbers checks each value before it is
 * converted.
 */
#include "tovelin/DialogUnits.h"

#include <cmath>
#include <cwchar>
#include <vector>

namespace tovelin {
namespace {

// The numbers of "a,b,c,d" (exactly `count` of them, each an unsigned decimal).
bool ParseNumbers(std::wstring_view text, size_t count, std::vector<int>& numbers) {
    numbers.clear();
    size_t i = 0;
    while (numbers.size() < count) {
        if (i >= text.size() || text[i] < L'0' || text[i] > L'9') {
            return false;
        }
        int value = 0;
        // The bound stops the int from overflowing: a value below 100000 may take one more digit,
        // so 999999 is the largest result. A digit left over then fails the comma or end-of-text
        // check.
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value < 100000) {
            value = value * 10 + (text[i] - L'0');
            ++i;
        }
        numbers.push_back(value);
        if (numbers.size() < count) {
            if (i >= text.size() || text[i] != L',') {
                return false;
            }
            ++i;
        }
    }
    return i == text.size();
}

// Replaces every name="value" attribute by what `rewrite` makes of its value.
template <typename Rewrite>
std::wstring RewriteAttribute(std::wstring_view layout, std::wstring_view name, Rewrite rewrite) {
    // The leading space and the =" make the match exact, so a search for dlu does not hit dlusize.
    // The space is consumed with the attribute, which is why the replacements begin with one.
    const std::wstring key = L" " + std::wstring(name) + L"=\"";
    std::wstring out;
    size_t from = 0;
    while (true) {
        const size_t at = layout.find(key, from);
        if (at == std::wstring_view::npos) {
            break;
        }
        const size_t valueStart = at + key.size();
        const size_t valueEnd = layout.find(L'"', valueStart);
        // A value without its closing quote ends the search, and the rest of the layout is copied
        // unchanged.
        if (valueEnd == std::wstring_view::npos) {
            break;
        }
        out.append(layout.substr(from, at - from));
        out += rewrite(layout.substr(valueStart, valueEnd - valueStart));
        from = valueEnd + 1;
    }
    out.append(layout.substr(from));
    return out;
}

}  // namespace

DialogBaseUnits BaseUnitsForPointSize(int pointSize) {
    const double em = pointSize * 96.0 / 72.0;
    return {static_cast<int>(std::lround(em * 0.56)), static_cast<int>(std::lround(em * 1.25))};
}

int DialogUnitsToPixelsX(int units, DialogBaseUnits base) {
    // Adding half the divisor rounds to the nearest pixel: 10 units at cx 7 give (70 + 2) / 4 =
    // 18.
    return (units * base.cx + 2) / 4;
}

int DialogUnitsToPixelsY(int units, DialogBaseUnits base) {
    return (units * base.cy + 4) / 8;
}

std::wstring ConvertDialogUnitLayout(std::wstring_view layout, DialogBaseUnits base,
                                     int extraHeightPx) {
    std::vector<int> n;
    std::wstring pass = RewriteAttribute(layout, L"dlu", [&](std::wstring_view value) {
        if (!ParseNumbers(value, 4, n)) {
            return std::wstring();
        }
        const int left = DialogUnitsToPixelsX(n[0], base);
        const int top = DialogUnitsToPixelsY(n[1], base);
        // The far edges are converted, not the width and height, so controls that touch in dialog
        // units also touch in pixels. With cx 7, x 2 and width 1 end at (21 + 2) / 4 = 5, where a
        // control at x 3 starts; a width converted alone would be 2 and end at 6.
        const int right = DialogUnitsToPixelsX(n[0] + n[2], base);
        const int bottom = DialogUnitsToPixelsY(n[1] + n[3], base);
        return L" float=\"true\" pos=\"" + std::to_wstring(left) + L"," + std::to_wstring(top) +
               L"," + std::to_wstring(right) + L"," + std::to_wstring(bottom) + L"\"";
    });
    return RewriteAttribute(pass, L"dlusize", [&](std::wstring_view value) {
        if (!ParseNumbers(value, 2, n)) {
            return std::wstring();
        }
        // The extra height is already in pixels, so it is added after the conversion.
        return L" size=\"" + std::to_wstring(DialogUnitsToPixelsX(n[0], base)) + L"," +
               std::to_wstring(DialogUnitsToPixelsY(n[1], base) + extraHeightPx) + L"\"";
    });
}

}  // namespace tovelin
