// The key-code rows against their values written down here in grouped form (not row by row as
// the table is), so a slip in one row cannot hide behind the same slip in the expectation; the
// other tables are checked for what a slip would break (lookups, uniqueness, pairing).

#include <gtest/gtest.h>

#include <set>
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

// Both ends are included: Range(0x04, 0x1D) gives the 26 usages of the letters. It is empty when
// first is greater than last, and last must be below the largest unsigned value or the loop would
// not end.
std::vector<unsigned> Range(unsigned first, unsigned last) {
    std::vector<unsigned> values;
    for (unsigned v = first; v <= last; ++v) {
        values.push_back(v);
    }
    return values;
}

// The first list is taken by value and extended, so the caller's list is unchanged.
// Join(Range(0x31, 0x39), {0x30}) puts the 0 key after 9, as the rows have it.
std::vector<unsigned> Join(std::vector<unsigned> a, const std::vector<unsigned>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One line of the key-code table's definition: consecutive rows from firstRow, their text id
// suffixes, key codes, one type, and value 1 and value 2 either per row or one for all rows.
struct KeyGroup {
    // The number of names sets how many rows the group covers; the other lists are read through
    // Pick, with one entry per row or a single shared one.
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

// A media row stores its usage in two bytes, the low one in value 1 and the high one in value 2:
// 0x0192 becomes 0x92 and 0x01.
std::vector<unsigned> LowBytes(const std::vector<unsigned>& usages) {
    std::vector<unsigned> bytes;
    for (unsigned u : usages) {
        bytes.push_back(u & 0xFF);
    }
    return bytes;
}

// Gives a byte only for usages up to 0xFFFF, which those in the list above are.
std::vector<unsigned> HighBytes(const std::vector<unsigned>& usages) {
    std::vector<unsigned> bytes;
    for (unsigned u : usages) {
        bytes.push_back(u >> 8);
    }
    return bytes;
}

// Groups have to be in row order without gaps, because the test follows them with a running row
// number. Modifier rows carry a bit in value 1 and leave value 2 at 0, while the other type 0x20
// rows do the reverse. Key codes do not identify a row: 0xBF is in rows 59 and 113, and 0xFF
// occurs several times, so only the values tell those rows apart.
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

// A single entry stands for the whole group. Otherwise at() throws when a list is shorter than the
// names, so a slip in the groups fails the test instead of reading past the end.
unsigned Pick(const std::vector<unsigned>& values, size_t i) {
    return values.size() == 1 ? values[0] : values.at(i);
}

TEST(KeyTableRowsTest, EveryKeyCodeRowAndTextId) {
    // There is one text id more than there are rows. The extra one, at index 142, has no record
    // and is checked on its own at the end.
    ASSERT_EQ(KeyCodeTableCount, 142);
    ASSERT_EQ(KeyCodeTable.size(), 142u);
    ASSERT_EQ(KeyCodeTextIds.size(), 143u);
    int nextRow = 0;
    for (const KeyGroup& group : KeyGroups()) {
        // Each group has to start where the one before it ended: eight names from row 0 make the
        // next first row 8.
        ASSERT_EQ(group.firstRow, nextRow) << "the groups leave no row out";
        for (size_t i = 0; i < group.names.size(); ++i) {
            const int row = group.firstRow + static_cast<int>(i);
            SCOPED_TRACE(row);
            // Stops before the table is read beyond its end if the groups list too many rows.
            ASSERT_LT(row, KeyCodeTableCount);
            const KeyAssignment& record = KeyCodeTable[row];
            EXPECT_EQ(record.keyCode, Pick(group.keyCodes, i));
            EXPECT_EQ(record.type, group.type);
            EXPECT_EQ(record.value1, Pick(group.value1, i));
            EXPECT_EQ(record.value2, Pick(group.value2, i));
            EXPECT_EQ(record.extra, 0);
            // Row 130 is the seventeenth of the group that starts at 114, the one with the empty
            // name. Its id lacks the shared prefix, so it is written out in full.
            const std::wstring textId =
                row == 130 ? std::wstring(L"wed_stop") : L"keyboard_key_" + group.names[i];
            EXPECT_EQ(std::wstring(KeyCodeTextIds[row]), textId);
        }
        nextRow = group.firstRow + static_cast<int>(group.names.size());
    }
    // The check inside the loop sees only where groups start; this one confirms that the last
    // group, two rows from 140, reaches the end of the table.
    EXPECT_EQ(nextRow, 142);
    EXPECT_EQ(std::wstring(KeyCodeTextIds[142]), L"keyboard_key_COLOR");
}

TEST(KeyTableRowsTest, ScanCodeRowsPairWithTheKeyCodeRowsOfTheSameKey) {
    // The scan code table may be shorter, so the pairing is checked for as many rows as it has.
    // Keys that have a scan code must therefore come first in the key-code table, and a row
    // inserted into one table has to go into the other as well.
    ASSERT_LE(ScanCodeTable.size(), KeyCodeTable.size());
    for (size_t i = 0; i < ScanCodeTable.size(); ++i) {
        SCOPED_TRACE(i);
        // Row i of both tables is one key: the keyboard page reads them side by side.
        EXPECT_EQ(ScanCodeTable[i].virtualKey, KeyCodeTable[i].keyCode);
        EXPECT_LE(ScanCodeTable[i].extended, 1);
        // A zero would leave the row without a scan code.
        EXPECT_NE(ScanCodeTable[i].scanCode, 0u);
    }
}

// A small table is indexed by its key code, holds one assignment type, and no two rows (nor
// two text ids) are alike, or the editor could not tell them apart.
void ExpectSmallTable(std::span<const KeyAssignment> table, std::span<const wchar_t* const> ids) {
    // A failed assertion returns from this helper only, so the caller still goes on to the
    // remaining tables. The sizes are compared first because the loop indexes both spans with one
    // counter.
    ASSERT_EQ(table.size(), ids.size());
    ASSERT_FALSE(table.empty());
    // Inserting into a set reports false for an entry already there, which is how the loop finds
    // duplicates. Two rows may share value 1 or value 2, but not both.
    std::set<std::pair<unsigned, unsigned>> values;
    std::set<std::wstring> texts;
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        // The key code equals the row number, so a row can be found by indexing with it; moving a
        // row means renumbering it.
        EXPECT_EQ(table[i].keyCode, i);
        // Comparing with the first row requires one type throughout without fixing here which type
        // each table uses.
        EXPECT_EQ(table[i].type, table[0].type);
        EXPECT_EQ(table[i].extra, 0);
        EXPECT_TRUE(values.emplace(table[i].value1, table[i].value2).second);
        EXPECT_TRUE(texts.emplace(ids[i]).second);
        // An empty id would pass the uniqueness check once, so it is ruled out separately.
        EXPECT_FALSE(texts.count(L""));
    }
}

// The tables may differ in length, since the helper takes them as spans. A new small table that
// keeps the same rules needs only one more line here.
TEST(KeyTableRowsTest, SmallTablesAreIndexedUniformAndUnique) {
    ExpectSmallTable(ComboKeyTable, ComboKeyTextIds);
    ExpectSmallTable(SystemKeyTable, SystemKeyTextIds);
    ExpectSmallTable(DpiKeyTable, DpiKeyTextIds);
    ExpectSmallTable(MouseKeyTable, MouseKeyTextIds);
    ExpectSmallTable(MediaKeyTable, MediaKeyTextIds);
}

}  // namespace
