#pragma once
// The keyboard keys and key-like functions an assignment can name, with their language text ids.
// Rows 0 to 112 are keys a keyboard sends, aligned with ScanCodeTable; rows 0 to 7 are the
// modifiers; the text ids have one entry more than the table ("keyboard_key_COLOR", no row).
// Read-only data; any thread may read it.

#include <array>

#include "ondrel/editors/KeyAssignment.h"

inline constexpr int KeyCodeTableCount = 142;
inline constexpr int KeyCodeTextIdCount = 143;
// Rows 0 to 7 are the modifiers; searches by usage start at the first row after them.
inline constexpr int KeyCodeFirstPlainKeyRow = 8;
inline constexpr int KeyCodeModifierRowCount = 8;

extern const std::array<KeyAssignment, KeyCodeTableCount> KeyCodeTable;
extern const std::array<const wchar_t*, KeyCodeTextIdCount> KeyCodeTextIds;
