#pragma once
// Case-insensitive comparison of the names the registry and INI files match without regard to
// case (key paths, value names, sections, keys). Only ASCII letters are folded: every name the
// system uses is ASCII or has no case, and the result does not depend on the process locale.

#include <string_view>

namespace platform {

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);
// The same for UTF-8 texts ("DOWN" equals "down"; no other letters fold).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
