/*
 * Compares lengths first, then both texts one character at a time after folding, so no lowered
 * copy is built; both public overloads share one template.
 */
#include "platform/base/TextCase.h"

namespace platform {
namespace {

wchar_t FoldAscii(wchar_t c) {
    // Adding 32 turns 'A' (65) into 'a' (97); accented letters fall outside the range and must
    // match exactly.
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

template <typename Char>
bool EqualsFoldingAscii(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return EqualsFoldingAscii(a, b);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return EqualsFoldingAscii(a, b);
}

}  // namespace platform
