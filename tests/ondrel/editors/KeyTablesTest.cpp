#include <gtest/gtest.h>

#include <string>

#include "ondrel/editors/ComboKeyTable.h"
#include "ondrel/editors/DpiKeyTable.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/KeyTableLookup.h"
#include "ondrel/editors/MediaKeyTable.h"
#include "ondrel/editors/MouseKeyTable.h"
#include "ondrel/editors/ScanCodeTable.h"

namespace {

TEST(KeyTablesTest, KeyboardRowsCarryEveryUsageOnce) {
    // Rows 8 to 113 are plain keys: each usage appears once, so a search by usage finds each
    // row even though the usages are not in row order.
    for (int row = KeyCodeFirstPlainKeyRow; row <= 113; ++row) {
        EXPECT_EQ(FindKeyCodeRowByUsage(KeyCodeTable[row].value2), row);
    }
    EXPECT_EQ(FindKeyCodeRowByUsage(0x65), 103);
    EXPECT_EQ(FindKeyCodeRowByUsage(0x64), 104);
    EXPECT_EQ(FindKeyCodeRowByUsage(0x38), 59);
    EXPECT_EQ(FindKeyCodeRowByUsage(0x32), 113);
    EXPECT_EQ(FindKeyCodeRowByUsage(0x00, 0), -1);  // no row has usage 0 with value 1 = 0
    EXPECT_EQ(FindKeyCodeRowByUsage(0xFE), -1);
}

TEST(KeyTablesTest, ModifierRows) {
    const std::uint8_t bits[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(FindModifierRow(bits[i]), i);
    }
    EXPECT_EQ(FindModifierRow(0x03), -1);
}

TEST(KeyTablesTest, EveryScanCodeRowIsFoundByItsScanCode) {
    // Scan code and flag identify one row each.
    for (int row = 0; row < ScanCodeTableCount; ++row) {
        EXPECT_EQ(FindRowByScanCode(ScanCodeTable[row].scanCode, ScanCodeTable[row].extended != 0),
                  row);
    }
}

TEST(KeyTablesTest, ScanCodeToKeyRecord) {
    struct Case {
        std::uint32_t scanCode;
        bool extended;
        int row;  // -1: no key
    };
    const Case cases[] = {
        {0x1D, false, 0},  // left Ctrl
        {0x1D, true, 4},   // right Ctrl
        {0x36, true, 5},   // right Shift carries the flag
        {0x36, false, -1},
        {0x45, false, 75},   // Pause
        {0x45, true, 86},    // Num Lock
        {0x1C, false, 44},   // Enter
        {0x1C, true, 91},    // Num Enter
        {0x37, true, 73},    // Print Scr
        {0x37, false, 88},   // Num *
        {0x1E, false, 8},    // A
        {0x72, false, 112},  // K151
        {0x5D, true, 103},   // App
        {0x00, false, -1},
        {0x1E + 0x100, false, -1},  // a value wider than a scan code matches nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindRowByScanCode(c.scanCode, c.extended), c.row) << std::hex << c.scanCode;
        const auto record = KeyAssignmentFromScanCode(c.scanCode, c.extended);
        ASSERT_EQ(record.has_value(), c.row >= 0);
        if (record) {
            EXPECT_EQ(*record, KeyCodeTable[c.row]);
            EXPECT_EQ(record->keyCode, KeyCodeTable[c.row].keyCode);
        }
    }
    const auto a = KeyAssignmentFromScanCode(0x1E, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, 0x20);
    EXPECT_EQ(a->value1, 0);
    EXPECT_EQ(a->value2, 0x04);
}

TEST(KeyTablesTest, SmallTableSearchByValues) {
    EXPECT_EQ(FindTableRowByValues(ComboKeyTable, {0, 0x20, 0x10, 0x06, 0}), 4);
    EXPECT_EQ(FindTableRowByValues(MediaKeyTable, MakeMediaAssignment(0x0192)), 16);
    EXPECT_EQ(FindTableRowByValues(MouseKeyTable, {0, 0x10, 0x08, 0, 0}), 4);
    EXPECT_EQ(FindTableRowByValues(DpiKeyTable, {0, 0x13, 0x04, 0, 0}), -1);
    // Media rows of the key-code table are found in the media table by their usage.
    for (int row = 114; row <= 131; ++row) {
        EXPECT_GE(FindTableRowByValues(MediaKeyTable, KeyCodeTable[row]), 0) << row;
    }
}

}  // namespace
