/*
 * Linear searches that turn values, usages, modifier bits or scan codes into table rows. The
 * captured-key path finds a row in ScanCodeTable and reads the same row of KeyCodeTable.
 */
#include "ondrel/editors/KeyTableLookup.h"

#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/ScanCodeTable.h"

int FindTableRowByValues(std::span<const KeyAssignment> table, const KeyAssignment& record) {
    for (size_t row = 0; row < table.size(); ++row) {
        if (table[row].value1 == record.value1 && table[row].value2 == record.value2) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

int FindKeyCodeRowByUsage(std::uint8_t usage, int firstRow) {
    // A negative start is treated as 0; a start past the end finds nothing. Usage 0x32 is found
    // only at row 113, after higher usages.
    for (int row = firstRow < 0 ? 0 : firstRow; row < KeyCodeTableCount; ++row) {
        if (KeyCodeTable[row].value1 == 0 && KeyCodeTable[row].value2 == usage) {
            return row;
        }
    }
    return -1;
}

int FindModifierRow(std::uint8_t modifierBit) {
    for (int row = 0; row < KeyCodeModifierRowCount; ++row) {
        if (KeyCodeTable[row].value1 == modifierBit) {
            return row;
        }
    }
    return -1;
}

int FindRowByScanCode(std::uint32_t scanCode, bool extended) {
    for (int row = 0; row < ScanCodeTableCount; ++row) {
        // The scan code alone is ambiguous: Enter and keypad Enter share one and differ in the
        // extended bit.
        if (ScanCodeTable[row].scanCode == scanCode &&
            (ScanCodeTable[row].extended != 0) == extended) {
            return row;
        }
    }
    return -1;
}

std::optional<KeyAssignment> KeyAssignmentFromScanCode(std::uint32_t scanCode, bool extended) {
    const int row = FindRowByScanCode(scanCode, extended);
    if (row < 0) {
        return std::nullopt;
    }
    return KeyCodeTable[row];
}
