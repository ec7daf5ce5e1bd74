#pragma once
// Combination keys (Ctrl chords of common editing commands), as the key assignment panel lists
// them: keyboard-key records with value 1 = 0x10 and the usage of the chord's key. Key code =
// row index. Read-only data.

#include <array>

#include "ondrel/editors/KeyAssignment.h"

inline constexpr int ComboKeyTableCount = 11;

extern const std::array<KeyAssignment, ComboKeyTableCount> ComboKeyTable;
extern const std::array<const wchar_t*, ComboKeyTableCount> ComboKeyTextIds;
