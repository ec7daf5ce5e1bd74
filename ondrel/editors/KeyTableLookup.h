#pragma once
// Look-ups over the key tables used by the key assignment panel and the key-capture handler.
// All are first-match in row order and return -1 when nothing matches.

#include <cstdint>
#include <optional>
#include <span>

#include "ondrel/editors/KeyAssignment.h"

// The row of a small table (mouse, DPI, media, system, combination) whose value 1 and value 2
// equal the record's.
int FindTableRowByValues(std::span<const KeyAssignment> table, const KeyAssignment& record);

// The KeyCodeTable row whose value 1 is 0 and value 2 is the usage, searched from firstRow on
// (8 skips the modifiers; rows are not in usage order).
int FindKeyCodeRowByUsage(std::uint8_t usage, int firstRow = 8);

// The modifier row (0 to 7) whose value 1 is the modifier bit.
int FindModifierRow(std::uint8_t modifierBit);

// The ScanCodeTable row (= KeyCodeTable row) of a hook record's scan code and extended bit.
int FindRowByScanCode(std::uint32_t scanCode, bool extended);

// The KeyCodeTable record of a captured key, empty for a key the tables do not know.
std::optional<KeyAssignment> KeyAssignmentFromScanCode(std::uint32_t scanCode, bool extended);
