/*
 * Holds the constant table that gives each key or key-like function its assignment record, beside
 * a parallel array of language text ids. A row lists key code, function type, value 1, value 2 and
 * the extra byte, in that order. The row number is what ties the data together: a row found in
 * KeyCodeTable indexes KeyCodeTextIds directly, and a row found in ScanCodeTable indexes
 * KeyCodeTable. Inserting, removing or moving a row therefore needs the same change in
 * KeyCodeTextIds, and in ScanCodeTable for rows 0 to 112. The array sizes come from the header,
 * and a forgotten initializer would compile and leave a zeroed record or null pointer at the end.
 */
#include "ondrel/editors/KeyCodeTable.h"

#include "ondrel/editors/KeyFunctionType.h"

namespace {
// Rows 0 to 113 have this type, in two shapes: rows 0 to 7 hold one modifier bit in value 1 and
// usage 0, rows 8 to 113 hold 0 in value 1 and the usage in value 2. The A key is {0x41, kKey,
// 0x00, 0x04}, which PackAssignment turns into 0x200004. A row cannot be computed from a usage:
// row 53 holds 0x31 and row 54 holds 0x33, because 0x32 sits in row 113, so a search is needed.
// The key code does not identify a row either, since 0xFF stands in rows 106, 109, 110 and 112,
// and 0xBF in rows 59 and 113.
constexpr std::uint8_t kKey = ToByte(KeyFunctionType::KeyboardKey);
// Rows 114 to 131 have this type and split a 16-bit usage, low byte first. Launch Mail holds 0x8A
// and 0x01, which MediaUsageOf joins to 0x018A; Volume Up holds 0xE9 and 0x00, which is 0x00E9. In
// the packed integer value 1 lies above value 2, so the usage bytes appear swapped there: Launch
// Mail packs to 0x308A01. Every low byte here is nonzero, and that matters to
// FindKeyCodeRowByUsage, which asks for value 1 equal to 0 without looking at the type. A media
// row whose usage had a low byte of 0 could be mistaken there for a plain key.
constexpr std::uint8_t kMedia = ToByte(KeyFunctionType::MediaKey);
// Rows 132 to 134 have this type, with one bit each in value 1 (1, 2, 4) and 0 in value 2; Sleep
// packs to 0x400200. The same value pairs occur in rows 0 to 2, where they mean left Ctrl, left
// Shift and left Alt, so the type must be compared to tell them apart. FindModifierRow compares no
// type and stays correct because it stops after row 7. The key codes 0x103 to 0x105, like 0x101 in
// row 91, lie above the one-byte range of Windows virtual-key codes, so the key code field has to
// stay wider than a byte.
constexpr std::uint8_t kSystem = ToByte(KeyFunctionType::SystemKey);
// Rows 135 to 139 have this type. Value 1 is 0xA2 in all five, and value 2 is the number of the
// key, which equals the row minus 134: M3 is row 137, holds 0xA2 and 0x03, and packs to 0xD0A203.
// This differs from the Macro type, 0x70, where value 1 varies as the position of a macro. The key
// code is 0 in these rows and in the two rows after them, so the three other fields are what set
// them apart. KeyAssignment equality compares just those three and therefore still distinguishes
// M1 from M2.
constexpr std::uint8_t kMacroKey = ToByte(KeyFunctionType::KeyboardMacroKey);
// Rows 140 and 141 have this type: FN with 0x01 in value 1 packs to 0xA00100, game mode with 0x1B
// packs to 0xA01B00. FN has the same value pair as left Ctrl in row 0 and Power in row 132.
// FindTableRowByValues ignores the type, so given this whole table and the FN record it would
// return row 0; it suits tables in which the value pairs are unique. Row 141 is the last row,
// while KeyCodeTextIds goes on to entry 142, so a loop that reads both arrays has to be bounded by
// KeyCodeTableCount, not by KeyCodeTextIdCount.
constexpr std::uint8_t kFunction = ToByte(KeyFunctionType::KeyboardFunction);
}  // namespace

// Rows 0 to 112 follow ScanCodeTable row for row; rows 113 to 141 appear only as assignments.
const std::array<KeyAssignment, KeyCodeTableCount> KeyCodeTable = {{
    {0xA2, kKey, 0x01, 0x00, 0},       // 0 keyboard_key_LCtrl
    {0xA0, kKey, 0x02, 0x00, 0},       // 1 keyboard_key_LShift
    {0xA4, kKey, 0x04, 0x00, 0},       // 2 keyboard_key_LAlt
    {0x5B, kKey, 0x08, 0x00, 0},       // 3 keyboard_key_LWin
    {0xA3, kKey, 0x10, 0x00, 0},       // 4 keyboard_key_RCtrl
    {0xA1, kKey, 0x20, 0x00, 0},       // 5 keyboard_key_RShift
    {0xA5, kKey, 0x40, 0x00, 0},       // 6 keyboard_key_RAlt
    {0x5C, kKey, 0x80, 0x00, 0},       // 7 keyboard_key_RWin
    {0x41, kKey, 0x00, 0x04, 0},       // 8 keyboard_key_A
    {0x42, kKey, 0x00, 0x05, 0},       // 9 keyboard_key_B
    {0x43, kKey, 0x00, 0x06, 0},       // 10 keyboard_key_C
    {0x44, kKey, 0x00, 0x07, 0},       // 11 keyboard_key_D
    {0x45, kKey, 0x00, 0x08, 0},       // 12 keyboard_key_E
    {0x46, kKey, 0x00, 0x09, 0},       // 13 keyboard_key_F
    {0x47, kKey, 0x00, 0x0A, 0},       // 14 keyboard_key_G
    {0x48, kKey, 0x00, 0x0B, 0},       // 15 keyboard_key_H
    {0x49, kKey, 0x00, 0x0C, 0},       // 16 keyboard_key_I
    {0x4A, kKey, 0x00, 0x0D, 0},       // 17 keyboard_key_J
    {0x4B, kKey, 0x00, 0x0E, 0},       // 18 keyboard_key_K
    {0x4C, kKey, 0x00, 0x0F, 0},       // 19 keyboard_key_L
    {0x4D, kKey, 0x00, 0x10, 0},       // 20 keyboard_key_M
    {0x4E, kKey, 0x00, 0x11, 0},       // 21 keyboard_key_N
    {0x4F, kKey, 0x00, 0x12, 0},       // 22 keyboard_key_O
    {0x50, kKey, 0x00, 0x13, 0},       // 23 keyboard_key_P
    {0x51, kKey, 0x00, 0x14, 0},       // 24 keyboard_key_Q
    {0x52, kKey, 0x00, 0x15, 0},       // 25 keyboard_key_R
    {0x53, kKey, 0x00, 0x16, 0},       // 26 keyboard_key_S
    {0x54, kKey, 0x00, 0x17, 0},       // 27 keyboard_key_T
    {0x55, kKey, 0x00, 0x18, 0},       // 28 keyboard_key_U
    {0x56, kKey, 0x00, 0x19, 0},       // 29 keyboard_key_V
    {0x57, kKey, 0x00, 0x1A, 0},       // 30 keyboard_key_W
    {0x58, kKey, 0x00, 0x1B, 0},       // 31 keyboard_key_X
    {0x59, kKey, 0x00, 0x1C, 0},       // 32 keyboard_key_Y
    {0x5A, kKey, 0x00, 0x1D, 0},       // 33 keyboard_key_Z
    {0x31, kKey, 0x00, 0x1E, 0},       // 34 keyboard_key_1
    {0x32, kKey, 0x00, 0x1F, 0},       // 35 keyboard_key_2
    {0x33, kKey, 0x00, 0x20, 0},       // 36 keyboard_key_3
    {0x34, kKey, 0x00, 0x21, 0},       // 37 keyboard_key_4
    {0x35, kKey, 0x00, 0x22, 0},       // 38 keyboard_key_5
    {0x36, kKey, 0x00, 0x23, 0},       // 39 keyboard_key_6
    {0x37, kKey, 0x00, 0x24, 0},       // 40 keyboard_key_7
    {0x38, kKey, 0x00, 0x25, 0},       // 41 keyboard_key_8
    {0x39, kKey, 0x00, 0x26, 0},       // 42 keyboard_key_9
    {0x30, kKey, 0x00, 0x27, 0},       // 43 keyboard_key_0
    {0x0D, kKey, 0x00, 0x28, 0},       // 44 keyboard_key_Enter
    {0x1B, kKey, 0x00, 0x29, 0},       // 45 keyboard_key_Esc
    {0x08, kKey, 0x00, 0x2A, 0},       // 46 keyboard_key_BackSpace
    {0x09, kKey, 0x00, 0x2B, 0},       // 47 keyboard_key_Tab
    {0x20, kKey, 0x00, 0x2C, 0},       // 48 keyboard_key_Space
    {0xBD, kKey, 0x00, 0x2D, 0},       // 49 keyboard_key_-
    {0xBB, kKey, 0x00, 0x2E, 0},       // 50 keyboard_key_=
    {0xDB, kKey, 0x00, 0x2F, 0},       // 51 keyboard_key_[
    {0xDD, kKey, 0x00, 0x30, 0},       // 52 keyboard_key_]
    {0xDC, kKey, 0x00, 0x31, 0},       // 53 keyboard_key_xiegang
    {0xBA, kKey, 0x00, 0x33, 0},       // 54 keyboard_key_;
    {0xDE, kKey, 0x00, 0x34, 0},       // 55 keyboard_key_'
    {0xC0, kKey, 0x00, 0x35, 0},       // 56 keyboard_key_`
    {0xBC, kKey, 0x00, 0x36, 0},       // 57 keyboard_key_<
    {0xBE, kKey, 0x00, 0x37, 0},       // 58 keyboard_key_.
    {0xBF, kKey, 0x00, 0x38, 0},       // 59 keyboard_key_/
    {0x14, kKey, 0x00, 0x39, 0},       // 60 keyboard_key_Caplk
    {0x70, kKey, 0x00, 0x3A, 0},       // 61 keyboard_key_F1
    {0x71, kKey, 0x00, 0x3B, 0},       // 62 keyboard_key_F2
    {0x72, kKey, 0x00, 0x3C, 0},       // 63 keyboard_key_F3
    {0x73, kKey, 0x00, 0x3D, 0},       // 64 keyboard_key_F4
    {0x74, kKey, 0x00, 0x3E, 0},       // 65 keyboard_key_F5
    {0x75, kKey, 0x00, 0x3F, 0},       // 66 keyboard_key_F6
    {0x76, kKey, 0x00, 0x40, 0},       // 67 keyboard_key_F7
    {0x77, kKey, 0x00, 0x41, 0},       // 68 keyboard_key_F8
    {0x78, kKey, 0x00, 0x42, 0},       // 69 keyboard_key_F9
    {0x79, kKey, 0x00, 0x43, 0},       // 70 keyboard_key_F10
    {0x7A, kKey, 0x00, 0x44, 0},       // 71 keyboard_key_F11
    {0x7B, kKey, 0x00, 0x45, 0},       // 72 keyboard_key_F12
    {0x2C, kKey, 0x00, 0x46, 0},       // 73 keyboard_key_Print Scr
    {0x91, kKey, 0x00, 0x47, 0},       // 74 keyboard_key_Scroll Lock
    {0x13, kKey, 0x00, 0x48, 0},       // 75 keyboard_key_Pause
    {0x2D, kKey, 0x00, 0x49, 0},       // 76 keyboard_key_Insert
    {0x24, kKey, 0x00, 0x4A, 0},       // 77 keyboard_key_Home
    {0x21, kKey, 0x00, 0x4B, 0},       // 78 keyboard_key_Page Up
    {0x2E, kKey, 0x00, 0x4C, 0},       // 79 keyboard_key_Delete
    {0x23, kKey, 0x00, 0x4D, 0},       // 80 keyboard_key_End
    {0x22, kKey, 0x00, 0x4E, 0},       // 81 keyboard_key_Page Down
    {0x27, kKey, 0x00, 0x4F, 0},       // 82 keyboard_key_Right
    {0x25, kKey, 0x00, 0x50, 0},       // 83 keyboard_key_Left
    {0x28, kKey, 0x00, 0x51, 0},       // 84 keyboard_key_Down
    {0x26, kKey, 0x00, 0x52, 0},       // 85 keyboard_key_Up
    {0x90, kKey, 0x00, 0x53, 0},       // 86 keyboard_key_Num Lock
    {0x6F, kKey, 0x00, 0x54, 0},       // 87 keyboard_key_Num /
    {0x6A, kKey, 0x00, 0x55, 0},       // 88 keyboard_key_Num *
    {0x6D, kKey, 0x00, 0x56, 0},       // 89 keyboard_key_Num -
    {0x6B, kKey, 0x00, 0x57, 0},       // 90 keyboard_key_Num +
    {0x101, kKey, 0x00, 0x58, 0},      // 91 keyboard_key_Num Enter
    {0x61, kKey, 0x00, 0x59, 0},       // 92 keyboard_key_Num 1
    {0x62, kKey, 0x00, 0x5A, 0},       // 93 keyboard_key_Num 2
    {0x63, kKey, 0x00, 0x5B, 0},       // 94 keyboard_key_Num 3
    {0x64, kKey, 0x00, 0x5C, 0},       // 95 keyboard_key_Num 4
    {0x65, kKey, 0x00, 0x5D, 0},       // 96 keyboard_key_Num 5
    {0x66, kKey, 0x00, 0x5E, 0},       // 97 keyboard_key_Num 6
    {0x67, kKey, 0x00, 0x5F, 0},       // 98 keyboard_key_Num 7
    {0x68, kKey, 0x00, 0x60, 0},       // 99 keyboard_key_Num 8
    {0x69, kKey, 0x00, 0x61, 0},       // 100 keyboard_key_Num 9
    {0x60, kKey, 0x00, 0x62, 0},       // 101 keyboard_key_Num 0
    {0x6E, kKey, 0x00, 0x63, 0},       // 102 keyboard_key_Decimal
    {0x5D, kKey, 0x00, 0x65, 0},       // 103 keyboard_key_App
    {0xE2, kKey, 0x00, 0x64, 0},       // 104 keyboard_key_K45
    {0xC1, kKey, 0x00, 0x87, 0},       // 105 keyboard_key_K56
    {0xFF, kKey, 0x00, 0x89, 0},       // 106 keyboard_key_K14
    {0xC2, kKey, 0x00, 0x85, 0},       // 107 keyboard_key_K107
    {0xEB, kKey, 0x00, 0x8B, 0},       // 108 keyboard_key_K131
    {0xFF, kKey, 0x00, 0x8A, 0},       // 109 keyboard_key_K132
    {0xFF, kKey, 0x00, 0x88, 0},       // 110 keyboard_key_K133
    {0xE9, kKey, 0x00, 0x91, 0},       // 111 keyboard_key_K150
    {0xFF, kKey, 0x00, 0x90, 0},       // 112 keyboard_key_K151
    {0xBF, kKey, 0x00, 0x32, 0},       // 113 keyboard_key_K42
    {0xB7, kMedia, 0x92, 0x01, 0},     // 114 keyboard_key_Launch App2
    {0xAC, kMedia, 0x23, 0x02, 0},     // 115 keyboard_key_Browaer Home
    {0xB3, kMedia, 0xCD, 0x00, 0},     // 116 keyboard_key_Media Play Pause
    {0xAA, kMedia, 0x21, 0x02, 0},     // 117 keyboard_key_Browser Search
    {0xB4, kMedia, 0x8A, 0x01, 0},     // 118 keyboard_key_Launch Mail
    {0xAF, kMedia, 0xE9, 0x00, 0},     // 119 keyboard_key_Volume Up
    {0xAD, kMedia, 0xE2, 0x00, 0},     // 120 keyboard_key_Volume Mute
    {0xB2, kMedia, 0xB7, 0x00, 0},     // 121 keyboard_key_Media Stop
    {0xAE, kMedia, 0xEA, 0x00, 0},     // 122 keyboard_key_Volume Down
    {0xAB, kMedia, 0x2A, 0x02, 0},     // 123 keyboard_key_Browser Favorites
    {0xA7, kMedia, 0x25, 0x02, 0},     // 124 keyboard_key_Browser ForWard
    {0xA6, kMedia, 0x24, 0x02, 0},     // 125 keyboard_key_Browser Back
    {0xB1, kMedia, 0xB6, 0x00, 0},     // 126 keyboard_key_Media Prev Track
    {0xB0, kMedia, 0xB5, 0x00, 0},     // 127 keyboard_key_Media Next Track
    {0xB6, kMedia, 0x94, 0x01, 0},     // 128 keyboard_key_Computer
    {0xA8, kMedia, 0x27, 0x02, 0},     // 129 keyboard_key_Browser Refresh
    {0xA9, kMedia, 0x26, 0x02, 0},     // 130 wed_stop
    {0xB5, kMedia, 0x83, 0x01, 0},     // 131 keyboard_key_Launch Media Select
    {0x103, kSystem, 0x01, 0x00, 0},   // 132 keyboard_key_Power
    {0x104, kSystem, 0x02, 0x00, 0},   // 133 keyboard_key_Sleep
    {0x105, kSystem, 0x04, 0x00, 0},   // 134 keyboard_key_Wakeup
    {0x00, kMacroKey, 0xA2, 0x01, 0},  // 135 keyboard_key_M1
    {0x00, kMacroKey, 0xA2, 0x02, 0},  // 136 keyboard_key_M2
    {0x00, kMacroKey, 0xA2, 0x03, 0},  // 137 keyboard_key_M3
    {0x00, kMacroKey, 0xA2, 0x04, 0},  // 138 keyboard_key_M4
    {0x00, kMacroKey, 0xA2, 0x05, 0},  // 139 keyboard_key_M5
    {0x00, kFunction, 0x01, 0x00, 0},  // 140 keyboard_key_FN
    {0x00, kFunction, 0x1B, 0x00, 0},  // 141 keyboard_key_GM
}};

// Entry i names row i; the last entry has no row.
const std::array<const wchar_t*, KeyCodeTextIdCount> KeyCodeTextIds = {{
    L"keyboard_key_LCtrl",
    L"keyboard_key_LShift",
    L"keyboard_key_LAlt",
    L"keyboard_key_LWin",
    L"keyboard_key_RCtrl",
    L"keyboard_key_RShift",
    L"keyboard_key_RAlt",
    L"keyboard_key_RWin",
    L"keyboard_key_A",
    L"keyboard_key_B",
    L"keyboard_key_C",
    L"keyboard_key_D",
    L"keyboard_key_E",
    L"keyboard_key_F",
    L"keyboard_key_G",
    L"keyboard_key_H",
    L"keyboard_key_I",
    L"keyboard_key_J",
    L"keyboard_key_K",
    L"keyboard_key_L",
    L"keyboard_key_M",
    L"keyboard_key_N",
    L"keyboard_key_O",
    L"keyboard_key_P",
    L"keyboard_key_Q",
    L"keyboard_key_R",
    L"keyboard_key_S",
    L"keyboard_key_T",
    L"keyboard_key_U",
    L"keyboard_key_V",
    L"keyboard_key_W",
    L"keyboard_key_X",
    L"keyboard_key_Y",
    L"keyboard_key_Z",
    L"keyboard_key_1",
    L"keyboard_key_2",
    L"keyboard_key_3",
    L"keyboard_key_4",
    L"keyboard_key_5",
    L"keyboard_key_6",
    L"keyboard_key_7",
    L"keyboard_key_8",
    L"keyboard_key_9",
    L"keyboard_key_0",
    L"keyboard_key_Enter",
    L"keyboard_key_Esc",
    L"keyboard_key_BackSpace",
    L"keyboard_key_Tab",
    L"keyboard_key_Space",
    L"keyboard_key_-",
    L"keyboard_key_=",
    L"keyboard_key_[",
    L"keyboard_key_]",
    L"keyboard_key_xiegang",
    L"keyboard_key_;",
    L"keyboard_key_'",
    L"keyboard_key_`",
    L"keyboard_key_<",
    L"keyboard_key_.",
    L"keyboard_key_/",
    L"keyboard_key_Caplk",
    L"keyboard_key_F1",
    L"keyboard_key_F2",
    L"keyboard_key_F3",
    L"keyboard_key_F4",
    L"keyboard_key_F5",
    L"keyboard_key_F6",
    L"keyboard_key_F7",
    L"keyboard_key_F8",
    L"keyboard_key_F9",
    L"keyboard_key_F10",
    L"keyboard_key_F11",
    L"keyboard_key_F12",
    L"keyboard_key_Print Scr",
    L"keyboard_key_Scroll Lock",
    L"keyboard_key_Pause",
    L"keyboard_key_Insert",
    L"keyboard_key_Home",
    L"keyboard_key_Page Up",
    L"keyboard_key_Delete",
    L"keyboard_key_End",
    L"keyboard_key_Page Down",
    L"keyboard_key_Right",
    L"keyboard_key_Left",
    L"keyboard_key_Down",
    L"keyboard_key_Up",
    L"keyboard_key_Num Lock",
    L"keyboard_key_Num /",
    L"keyboard_key_Num *",
    L"keyboard_key_Num -",
    L"keyboard_key_Num +",
    L"keyboard_key_Num Enter",
    L"keyboard_key_Num 1",
    L"keyboard_key_Num 2",
    L"keyboard_key_Num 3",
    L"keyboard_key_Num 4",
    L"keyboard_key_Num 5",
    L"keyboard_key_Num 6",
    L"keyboard_key_Num 7",
    L"keyboard_key_Num 8",
    L"keyboard_key_Num 9",
    L"keyboard_key_Num 0",
    L"keyboard_key_Decimal",
    L"keyboard_key_App",
    L"keyboard_key_K45",
    L"keyboard_key_K56",
    L"keyboard_key_K14",
    L"keyboard_key_K107",
    L"keyboard_key_K131",
    L"keyboard_key_K132",
    L"keyboard_key_K133",
    L"keyboard_key_K150",
    L"keyboard_key_K151",
    L"keyboard_key_K42",
    L"keyboard_key_Launch App2",
    L"keyboard_key_Browaer Home",
    L"keyboard_key_Media Play Pause",
    L"keyboard_key_Browser Search",
    L"keyboard_key_Launch Mail",
    L"keyboard_key_Volume Up",
    L"keyboard_key_Volume Mute",
    L"keyboard_key_Media Stop",
    L"keyboard_key_Volume Down",
    L"keyboard_key_Browser Favorites",
    L"keyboard_key_Browser ForWard",
    L"keyboard_key_Browser Back",
    L"keyboard_key_Media Prev Track",
    L"keyboard_key_Media Next Track",
    L"keyboard_key_Computer",
    L"keyboard_key_Browser Refresh",
    L"wed_stop",
    L"keyboard_key_Launch Media Select",
    L"keyboard_key_Power",
    L"keyboard_key_Sleep",
    L"keyboard_key_Wakeup",
    L"keyboard_key_M1",
    L"keyboard_key_M2",
    L"keyboard_key_M3",
    L"keyboard_key_M4",
    L"keyboard_key_M5",
    L"keyboard_key_FN",
    L"keyboard_key_GM",
    L"keyboard_key_COLOR",
}};
