#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ondrel/editors/ComboKeyTable.h"
#include "ondrel/editors/DpiKeyTable.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/KeyTableLookup.h"
#include "ondrel/editors/MediaKeyTable.h"
#include "ondrel/editors/MouseKeyTable.h"
#include "ondrel/editors/ScanCodeTable.h"
#include "ondrel/editors/SystemKeyTable.h"

namespace {

struct RowCase {
    int row;
    std::uint16_t keyCode;
    std::uint8_t type, value1, value2;
    const wchar_t* textId;
};

TEST(KeyTablesTest, KeyCodeTableRows) {
    ASSERT_EQ(KeyCodeTable.size(), 142u);
    ASSERT_EQ(KeyCodeTextIds.size(), 143u);
    EXPECT_STREQ(KeyCodeTextIds[142], L"keyboard_key_COLOR");
    const RowCase cases[] = {
        {0, 0xA2, 0x20, 0x01, 0x00, L"keyboard_key_LCtrl"},
        {4, 0xA3, 0x20, 0x10, 0x00, L"keyboard_key_RCtrl"},
        {7, 0x5C, 0x20, 0x80, 0x00, L"keyboard_key_RWin"},
        {8, 0x41, 0x20, 0x00, 0x04, L"keyboard_key_A"},
        {33, 0x5A, 0x20, 0x00, 0x1D, L"keyboard_key_Z"},
        {43, 0x30, 0x20, 0x00, 0x27, L"keyboard_key_0"},
        {53, 0xDC, 0x20, 0x00, 0x31, L"keyboard_key_xiegang"},
        {56, 0xC0, 0x20, 0x00, 0x35, L"keyboard_key_`"},
        {59, 0xBF, 0x20, 0x00, 0x38, L"keyboard_key_/"},
        {72, 0x7B, 0x20, 0x00, 0x45, L"keyboard_key_F12"},
        {73, 0x2C, 0x20, 0x00, 0x46, L"keyboard_key_Print Scr"},
        {91, 0x101, 0x20, 0x00, 0x58, L"keyboard_key_Num Enter"},
        {101, 0x60, 0x20, 0x00, 0x62, L"keyboard_key_Num 0"},
        {103, 0x5D, 0x20, 0x00, 0x65, L"keyboard_key_App"},
        {104, 0xE2, 0x20, 0x00, 0x64, L"keyboard_key_K45"},
        {112, 0xFF, 0x20, 0x00, 0x90, L"keyboard_key_K151"},
        {113, 0xBF, 0x20, 0x00, 0x32, L"keyboard_key_K42"},
        {114, 0xB7, 0x30, 0x92, 0x01, L"keyboard_key_Launch App2"},
        {115, 0xAC, 0x30, 0x23, 0x02, L"keyboard_key_Browaer Home"},
        {130, 0xA9, 0x30, 0x26, 0x02, L"wed_stop"},
        {131, 0xB5, 0x30, 0x83, 0x01, L"keyboard_key_Launch Media Select"},
        {132, 0x103, 0x40, 0x01, 0x00, L"keyboard_key_Power"},
        {134, 0x105, 0x40, 0x04, 0x00, L"keyboard_key_Wakeup"},
        {135, 0x00, 0xD0, 0xA2, 0x01, L"keyboard_key_M1"},
        {139, 0x00, 0xD0, 0xA2, 0x05, L"keyboard_key_M5"},
        {140, 0x00, 0xA0, 0x01, 0x00, L"keyboard_key_FN"},
        {141, 0x00, 0xA0, 0x1B, 0x00, L"keyboard_key_GM"},
    };
    for (const auto& c : cases) {
        const KeyAssignment& row = KeyCodeTable[c.row];
        EXPECT_EQ(row.keyCode, c.keyCode) << c.row;
        EXPECT_EQ(row.type, c.type) << c.row;
        EXPECT_EQ(row.value1, c.value1) << c.row;
        EXPECT_EQ(row.value2, c.value2) << c.row;
        EXPECT_STREQ(KeyCodeTextIds[c.row], c.textId) << c.row;
    }
    for (const auto& row : KeyCodeTable) {
        EXPECT_EQ(row.extra, 0);
    }
    // Every text id but row 130's and the colour entry has the key prefix, and none repeats.
    std::set<std::wstring> seen;
    for (int i = 0; i < KeyCodeTextIdCount; ++i) {
        const std::wstring id = KeyCodeTextIds[i];
        EXPECT_TRUE(seen.insert(id).second) << i;
        if (i != 130) {
            EXPECT_EQ(id.rfind(L"keyboard_key_", 0), 0u) << i;
        }
    }
}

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

TEST(KeyTablesTest, ScanCodeTableAlignsWithKeyCodes) {
    ASSERT_EQ(ScanCodeTable.size(), 113u);
    for (int row = 0; row < ScanCodeTableCount; ++row) {
        EXPECT_EQ(ScanCodeTable[row].virtualKey, KeyCodeTable[row].keyCode) << row;
        // Scan code and flag identify one row each.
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

TEST(KeyTablesTest, SmallTables) {
    ASSERT_EQ(ComboKeyTable.size(), 11u);
    ASSERT_EQ(SystemKeyTable.size(), 3u);
    ASSERT_EQ(MediaKeyTable.size(), 18u);
    ASSERT_EQ(DpiKeyTable.size(), 3u);
    ASSERT_EQ(MouseKeyTable.size(), 5u);

    auto checkIndexes = [](std::span<const KeyAssignment> table, std::uint8_t type) {
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].keyCode, i);
            EXPECT_EQ(table[i].type, type);
            EXPECT_EQ(table[i].extra, 0);
        }
    };
    checkIndexes(ComboKeyTable, 0x20);
    checkIndexes(SystemKeyTable, 0x40);
    checkIndexes(MediaKeyTable, 0x30);
    checkIndexes(DpiKeyTable, 0x13);
    checkIndexes(MouseKeyTable, 0x10);

    EXPECT_EQ(ComboKeyTable[4].value1, 0x10);
    EXPECT_EQ(ComboKeyTable[4].value2, 0x06);
    EXPECT_STREQ(ComboKeyTextIds[4], L"custem_copy");
    EXPECT_EQ(ComboKeyTable[10].value2, 0x2E);
    EXPECT_STREQ(ComboKeyTextIds[10], L"custem_magnify");

    const std::uint16_t mediaUsages[] = {0x0183, 0x00CD, 0x00B7, 0x00B6, 0x00B5, 0x00EA,
                                         0x00E9, 0x00E2, 0x0223, 0x0227, 0x0226, 0x0224,
                                         0x0225, 0x022A, 0x0221, 0x0194, 0x0192, 0x018A};
    for (int i = 0; i < MediaKeyTableCount; ++i) {
        EXPECT_EQ(MediaUsageOf(MediaKeyTable[i]), mediaUsages[i]) << i;
    }
    EXPECT_STREQ(MediaKeyTextIds[0], L"media_text");
    EXPECT_STREQ(MediaKeyTextIds[10], L"wed_stop");

    const std::uint8_t buttons[] = {0x01, 0x04, 0x02, 0x10, 0x08};
    for (int i = 0; i < MouseKeyTableCount; ++i) {
        EXPECT_EQ(MouseKeyTable[i].value1, buttons[i]);
    }
    EXPECT_STREQ(MouseKeyTextIds[1], L"mouse_key_middle");
    EXPECT_EQ(SystemKeyTable[2].value1, 4);
    EXPECT_STREQ(SystemKeyTextIds[2], L"system_wake_up");
    EXPECT_EQ(DpiKeyTable[2].value1, 3);
    EXPECT_STREQ(DpiKeyTextIds[2], L"mouse_key_DPI_loop");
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
