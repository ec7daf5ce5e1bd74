// Every row of the key tables against the values the key tables are defined by, written down
// here in their own grouped form (not row by row as the tables are), so a slip in one row of
// the tables cannot hide behind the same slip in the expectation.

#include <gtest/gtest.h>

#include <regex>
#include <span>
#include <string>
#include <vector>

#include "ondrel/editors/ComboKeyTable.h"
#include "ondrel/editors/DpiKeyTable.h"
#include "ondrel/editors/KeyCodeTable.h"
#include "ondrel/editors/MediaKeyTable.h"
#include "ondrel/editors/MouseKeyTable.h"
#include "ondrel/editors/ScanCodeTable.h"
#include "ondrel/editors/SystemKeyTable.h"

namespace {

std::vector<unsigned> Range(unsigned first, unsigned last) {
    std::vector<unsigned> values;
    for (unsigned v = first; v <= last; ++v) {
        values.push_back(v);
    }
    return values;
}

std::vector<unsigned> Join(std::vector<unsigned> a, const std::vector<unsigned>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One line of the key-code table's definition: consecutive rows from firstRow, their text id
// suffixes, key codes, one type, and value 1 and value 2 either per row or one for all rows.
struct KeyGroup {
    int firstRow;
    std::vector<std::wstring> names;  // "" for row 130, whose text id has no key prefix
    std::vector<unsigned> keyCodes;
    unsigned type;
    std::vector<unsigned> value1;
    std::vector<unsigned> value2;
};

// The consumer usages of rows 114 to 131, in row order.
const std::vector<unsigned> kMediaRowUsages = {0x0192, 0x0223, 0x00CD, 0x0221, 0x018A, 0x00E9,
                                               0x00E2, 0x00B7, 0x00EA, 0x022A, 0x0225, 0x0224,
                                               0x00B6, 0x00B5, 0x0194, 0x0227, 0x0226, 0x0183};

std::vector<unsigned> LowBytes(const std::vector<unsigned>& usages) {
    std::vector<unsigned> bytes;
    for (unsigned u : usages) {
        bytes.push_back(u & 0xFF);
    }
    return bytes;
}

std::vector<unsigned> HighBytes(const std::vector<unsigned>& usages) {
    std::vector<unsigned> bytes;
    for (unsigned u : usages) {
        bytes.push_back(u >> 8);
    }
    return bytes;
}

std::vector<KeyGroup> KeyGroups() {
    return {
        {0,
         {L"LCtrl", L"LShift", L"LAlt", L"LWin", L"RCtrl", L"RShift", L"RAlt", L"RWin"},
         {0xA2, 0xA0, 0xA4, 0x5B, 0xA3, 0xA1, 0xA5, 0x5C},
         0x20,
         {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
         {0}},
        {8,
         {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"L", L"M",
          L"N", L"O", L"P", L"Q", L"R", L"S", L"T", L"U", L"V", L"W", L"X", L"Y", L"Z"},
         Range(0x41, 0x5A),
         0x20,
         {0},
         Range(0x04, 0x1D)},
        {34,
         {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"0"},
         Join(Range(0x31, 0x39), {0x30}),
         0x20,
         {0},
         Range(0x1E, 0x27)},
        {44,
         {L"Enter", L"Esc", L"BackSpace", L"Tab", L"Space"},
         {0x0D, 0x1B, 0x08, 0x09, 0x20},
         0x20,
         {0},
         Range(0x28, 0x2C)},
        {49,
         {L"-", L"=", L"[", L"]", L"xiegang"},
         {0xBD, 0xBB, 0xDB, 0xDD, 0xDC},
         0x20,
         {0},
         Range(0x2D, 0x31)},
        {54,
         {L";", L"'", L"`", L"<", L".", L"/"},
         {0xBA, 0xDE, 0xC0, 0xBC, 0xBE, 0xBF},
         0x20,
         {0},
         Range(0x33, 0x38)},
        {60, {L"Caplk"}, {0x14}, 0x20, {0}, {0x39}},
        {61,
         {L"F1", L"F2", L"F3", L"F4", L"F5", L"F6", L"F7", L"F8", L"F9", L"F10", L"F11", L"F12"},
         Range(0x70, 0x7B),
         0x20,
         {0},
         Range(0x3A, 0x45)},
        {73,
         {L"Print Scr", L"Scroll Lock", L"Pause"},
         {0x2C, 0x91, 0x13},
         0x20,
         {0},
         Range(0x46, 0x48)},
        {76,
         {L"Insert", L"Home", L"Page Up", L"Delete", L"End", L"Page Down"},
         {0x2D, 0x24, 0x21, 0x2E, 0x23, 0x22},
         0x20,
         {0},
         Range(0x49, 0x4E)},
        {82,
         {L"Right", L"Left", L"Down", L"Up"},
         {0x27, 0x25, 0x28, 0x26},
         0x20,
         {0},
         Range(0x4F, 0x52)},
        {86,
         {L"Num Lock", L"Num /", L"Num *", L"Num -", L"Num +", L"Num Enter"},
         {0x90, 0x6F, 0x6A, 0x6D, 0x6B, 0x101},
         0x20,
         {0},
         Range(0x53, 0x58)},
        {92,
         {L"Num 1", L"Num 2", L"Num 3", L"Num 4", L"Num 5", L"Num 6", L"Num 7", L"Num 8", L"Num 9",
          L"Num 0"},
         Join(Range(0x61, 0x69), {0x60}),
         0x20,
         {0},
         Range(0x59, 0x62)},
        {102, {L"Decimal"}, {0x6E}, 0x20, {0}, {0x63}},
        {103, {L"App"}, {0x5D}, 0x20, {0}, {0x65}},
        {104, {L"K45"}, {0xE2}, 0x20, {0}, {0x64}},
        {105,
         {L"K56", L"K14", L"K107", L"K131", L"K132", L"K133", L"K150", L"K151"},
         {0xC1, 0xFF, 0xC2, 0xEB, 0xFF, 0xFF, 0xE9, 0xFF},
         0x20,
         {0},
         {0x87, 0x89, 0x85, 0x8B, 0x8A, 0x88, 0x91, 0x90}},
        {113, {L"K42"}, {0xBF}, 0x20, {0}, {0x32}},
        {114,
         {L"Launch App2", L"Browaer Home", L"Media Play Pause", L"Browser Search", L"Launch Mail",
          L"Volume Up", L"Volume Mute", L"Media Stop", L"Volume Down", L"Browser Favorites",
          L"Browser ForWard", L"Browser Back", L"Media Prev Track", L"Media Next Track",
          L"Computer", L"Browser Refresh", L"", L"Launch Media Select"},
         {0xB7, 0xAC, 0xB3, 0xAA, 0xB4, 0xAF, 0xAD, 0xB2, 0xAE, 0xAB, 0xA7, 0xA6, 0xB1, 0xB0, 0xB6,
          0xA8, 0xA9, 0xB5},
         0x30,
         LowBytes(kMediaRowUsages),
         HighBytes(kMediaRowUsages)},
        {132, {L"Power", L"Sleep", L"Wakeup"}, {0x103, 0x104, 0x105}, 0x40, {1, 2, 4}, {0}},
        {135, {L"M1", L"M2", L"M3", L"M4", L"M5"}, {0}, 0xD0, {0xA2}, Range(1, 5)},
        {140, {L"FN", L"GM"}, {0}, 0xA0, {0x01, 0x1B}, {0}},
    };
}

unsigned Pick(const std::vector<unsigned>& values, size_t i) {
    return values.size() == 1 ? values[0] : values.at(i);
}

TEST(KeyTableRowsTest, EveryKeyCodeRowAndTextId) {
    ASSERT_EQ(KeyCodeTableCount, 142);
    ASSERT_EQ(KeyCodeTable.size(), 142u);
    ASSERT_EQ(KeyCodeTextIds.size(), 143u);
    int nextRow = 0;
    for (const KeyGroup& group : KeyGroups()) {
        ASSERT_EQ(group.firstRow, nextRow) << "the groups leave no row out";
        for (size_t i = 0; i < group.names.size(); ++i) {
            const int row = group.firstRow + static_cast<int>(i);
            SCOPED_TRACE(row);
            ASSERT_LT(row, KeyCodeTableCount);
            const KeyAssignment& record = KeyCodeTable[row];
            EXPECT_EQ(record.keyCode, Pick(group.keyCodes, i));
            EXPECT_EQ(record.type, group.type);
            EXPECT_EQ(record.value1, Pick(group.value1, i));
            EXPECT_EQ(record.value2, Pick(group.value2, i));
            EXPECT_EQ(record.extra, 0);
            const std::wstring textId =
                row == 130 ? std::wstring(L"wed_stop") : L"keyboard_key_" + group.names[i];
            EXPECT_EQ(std::wstring(KeyCodeTextIds[row]), textId);
        }
        nextRow = group.firstRow + static_cast<int>(group.names.size());
    }
    EXPECT_EQ(nextRow, 142);
    EXPECT_EQ(std::wstring(KeyCodeTextIds[142]), L"keyboard_key_COLOR");
}

// The scan-code rows as "row key scan-code [E]", E marking the extended flag.
const char kScanCodeRows[] =
    "0 LCtrl 1D; 1 LShift 2A; 2 LAlt 38; 3 LWin 5B E; 4 RCtrl 1D E; 5 RShift 36 E; 6 RAlt 38 E; "
    "7 RWin 5C E; 8 A 1E; 9 B 30; 10 C 2E; 11 D 20; 12 E 12; 13 F 21; 14 G 22; 15 H 23; 16 I 17; "
    "17 J 24; 18 K 25; 19 L 26; 20 M 32; 21 N 31; 22 O 18; 23 P 19; 24 Q 10; 25 R 13; 26 S 1F; "
    "27 T 14; 28 U 16; 29 V 2F; 30 W 11; 31 X 2D; 32 Y 15; 33 Z 2C; 34 1 02; 35 2 03; 36 3 04; "
    "37 4 05; 38 5 06; 39 6 07; 40 7 08; 41 8 09; 42 9 0A; 43 0 0B; 44 Enter 1C; 45 Esc 01; "
    "46 BackSpace 0E; 47 Tab 0F; 48 Space 39; 49 - 0C; 50 = 0D; 51 [ 1A; 52 ] 1B; "
    "53 xiegang 2B; 54 ; 27; 55 ' 28; 56 grave accent 29; 57 < 33; 58 . 34; 59 / 35; "
    "60 Caplk 3A; 61 F1 3B; 62 F2 3C; 63 F3 3D; 64 F4 3E; 65 F5 3F; 66 F6 40; 67 F7 41; "
    "68 F8 42; 69 F9 43; 70 F10 44; 71 F11 57; 72 F12 58; 73 Print Scr 37 E; 74 Scroll Lock 46; "
    "75 Pause 45; 76 Insert 52 E; 77 Home 47 E; 78 Page Up 49 E; 79 Delete 53 E; 80 End 4F E; "
    "81 Page Down 51 E; 82 Right 4D E; 83 Left 4B E; 84 Down 50 E; 85 Up 48 E; "
    "86 Num Lock 45 E; 87 Num / 35 E; 88 Num * 37; 89 Num - 4A; 90 Num + 4E; 91 Num Enter 1C E; "
    "92 Num 1 4F; 93 Num 2 50; 94 Num 3 51; 95 Num 4 4B; 96 Num 5 4C; 97 Num 6 4D; "
    "98 Num 7 47; 99 Num 8 48; 100 Num 9 49; 101 Num 0 52; 102 Decimal 53; 103 App 5D E; "
    "104 K45 56; 105 K56 73; 106 K14 7D; 107 K107 7E; 108 K131 7B; 109 K132 79; 110 K133 70; "
    "111 K150 71; 112 K151 72";

struct ScanRow {
    int row;
    std::string key;
    unsigned scanCode;
    bool extended;
};

std::vector<ScanRow> ParseScanRows() {
    // Each item is "row key hex" with an optional " E"; keys may hold spaces and ";".
    static const std::regex item(R"((\d+) (.+?) ([0-9A-F]{2})( E)?(?:; |$))");
    std::vector<ScanRow> rows;
    const std::string text = kScanCodeRows;
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it) {
        const std::smatch& m = *it;
        rows.push_back({std::stoi(m[1].str()), m[2].str(),
                        static_cast<unsigned>(std::stoul(m[3].str(), nullptr, 16)), m[4].matched});
    }
    return rows;
}

TEST(KeyTableRowsTest, EveryScanCodeRow) {
    ASSERT_EQ(ScanCodeTableCount, 113);
    ASSERT_EQ(ScanCodeTable.size(), 113u);
    const std::vector<ScanRow> rows = ParseScanRows();
    ASSERT_EQ(rows.size(), 113u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScanRow& expected = rows[i];
        SCOPED_TRACE(expected.row);
        ASSERT_EQ(expected.row, static_cast<int>(i));
        EXPECT_EQ(ScanCodeTable[i].scanCode, expected.scanCode);
        EXPECT_EQ(ScanCodeTable[i].extended, expected.extended ? 1 : 0);
        // Row i of both tables is one key: same virtual-key code, same key name.
        EXPECT_EQ(ScanCodeTable[i].virtualKey, KeyCodeTable[i].keyCode);
        const std::string key = expected.key == "grave accent" ? "`" : expected.key;
        EXPECT_EQ(std::wstring(KeyCodeTextIds[i]),
                  L"keyboard_key_" + std::wstring(key.begin(), key.end()));
    }
}

struct SmallRow {
    unsigned value1;
    unsigned value2;
    const wchar_t* textId;
};

void ExpectSmallTable(std::span<const KeyAssignment> table, std::span<const wchar_t* const> ids,
                      unsigned type, const std::vector<SmallRow>& rows) {
    ASSERT_EQ(table.size(), rows.size());
    ASSERT_EQ(ids.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].keyCode, i);
        EXPECT_EQ(table[i].type, type);
        EXPECT_EQ(table[i].value1, rows[i].value1);
        EXPECT_EQ(table[i].value2, rows[i].value2);
        EXPECT_EQ(table[i].extra, 0);
        EXPECT_EQ(std::wstring(ids[i]), rows[i].textId);
    }
}

TEST(KeyTableRowsTest, EverySmallTableRowAndTextId) {
    ExpectSmallTable(ComboKeyTable, ComboKeyTextIds, 0x20,
                     {{0x10, 0x12, L"custem_open"},
                      {0x10, 0x11, L"custem_new"},
                      {0x10, 0x1D, L"custem_undo"},
                      {0x10, 0x16, L"custem_save"},
                      {0x10, 0x06, L"custem_copy"},
                      {0x10, 0x1B, L"custem_cut"},
                      {0x10, 0x19, L"custem_paste"},
                      {0x10, 0x09, L"custem_find"},
                      {0x10, 0x04, L"custem_select_all"},
                      {0x10, 0x2D, L"custem_narrow"},
                      {0x10, 0x2E, L"custem_magnify"}});
    ExpectSmallTable(SystemKeyTable, SystemKeyTextIds, 0x40,
                     {{1, 0, L"system_power"}, {2, 0, L"system_sleep"}, {4, 0, L"system_wake_up"}});
    ExpectSmallTable(DpiKeyTable, DpiKeyTextIds, 0x13,
                     {{1, 0, L"mouse_key_DPI_add"},
                      {2, 0, L"mouse_key_DPI_sub"},
                      {3, 0, L"mouse_key_DPI_loop"}});
    ExpectSmallTable(MouseKeyTable, MouseKeyTextIds, 0x10,
                     {{0x01, 0, L"mouse_key_left"},
                      {0x04, 0, L"mouse_key_middle"},
                      {0x02, 0, L"mouse_key_right"},
                      {0x10, 0, L"mouse_key_forward"},
                      {0x08, 0, L"mouse_key_back"}});
    ExpectSmallTable(MediaKeyTable, MediaKeyTextIds, 0x30,
                     {{0x83, 0x01, L"media_text"},
                      {0xCD, 0x00, L"media_play"},
                      {0xB7, 0x00, L"media_stop"},
                      {0xB6, 0x00, L"media_prev"},
                      {0xB5, 0x00, L"media_next"},
                      {0xEA, 0x00, L"media_vol_sub"},
                      {0xE9, 0x00, L"media_vol_add"},
                      {0xE2, 0x00, L"media_mute"},
                      {0x23, 0x02, L"web_text"},
                      {0x27, 0x02, L"web_refresh"},
                      {0x26, 0x02, L"wed_stop"},
                      {0x24, 0x02, L"wed_back"},
                      {0x25, 0x02, L"wed_forward"},
                      {0x2A, 0x02, L"wed_favorite"},
                      {0x21, 0x02, L"web_search"},
                      {0x94, 0x01, L"media_mypc"},
                      {0x92, 0x01, L"media_calc"},
                      {0x8A, 0x01, L"media_mail"}});
}

}  // namespace
