#pragma once
// The keyboard's light geometry and scripts: constant tables shared by every keyboard page. LED
// numbers run 0 to 169; kNone (170) marks a table entry without an LED, kNoCell (255) an empty
// cell of the column and show tables. The compile-time checks at the end hold the tables to the
// counts the effects rely on.

#include <array>
#include <cstddef>
#include <cstdint>

namespace keyboard_light_tables {

constexpr uint8_t kNone = 170;
constexpr uint8_t kNoCell = 255;
constexpr int kColumns = 23;
constexpr int kRows = 6;
constexpr int kLedCount = 170;

// The LED of each column (0 = left edge) and row (0 = top row).
inline constexpr std::array<std::array<uint8_t, kRows>, kColumns> kKeyLayoutGrid = {{
    {kNone, 120, 121, 122, 123, 124},  // column 0
    {kNone, 21, 42, 63, 84, 105},      // column 1
    {0, 22, 43, 64, 102, 106},         // column 2
    {1, 23, 44, 65, 85, 20},           // column 3
    {2, 24, 45, 66, 86, 107},          // column 4
    {3, 25, 46, 67, 87, 126},          // column 5
    {4, 26, 47, 68, 88, 127},          // column 6
    {18, 27, 48, 69, 89, 108},         // column 7
    {5, 28, 49, 70, 90, 128},          // column 8
    {6, 29, 50, 71, 91, 129},          // column 9
    {7, 30, 51, 72, 92, 109},          // column 10
    {8, 31, 52, 73, 93, 125},          // column 11
    {9, 32, 53, 74, 94, 110},          // column 12
    {10, 33, 54, 62, 100, 111},        // column 13
    {11, 34, 55, 75, 19, 130},         // column 14
    {12, 101, 103, 79, 95, 112},       // column 15
    {13, 35, 56, 82, 80, 113},         // column 16
    {14, 36, 57, 83, 96, 114},         // column 17
    {15, 37, 58, 17, 81, 115},         // column 18
    {kNone, 38, 59, 76, 97, 116},      // column 19
    {kNone, 39, 60, 77, 98, 104},      // column 20
    {kNone, 40, 61, 78, 99, 117},      // column 21
    {kNone, 41, 16, 119, 118, 131},    // column 22
}};

// The ambient walk: along the top row from the right, down the left edge, along the bottom row,
// then back and forth over the key rows; 107 LEDs, then kNone.
constexpr size_t kSerpentineLength = 126;
inline constexpr std::array<uint8_t, kSerpentineLength> kSerpentineOrder = {
    15,    14,    13,    12,    11,    10,    9,     8,     7,     6,     5,     4,     3,
    2,     1,     0,     21,    42,    63,    84,    105,   106,   107,   108,   109,   125,
    110,   111,   112,   113,   114,   115,   116,   117,   118,   119,   41,    40,    39,
    38,    37,    36,    35,    34,    33,    32,    31,    30,    29,    28,    27,    26,
    25,    24,    23,    22,    43,    64,    102,   85,    86,    87,    88,    89,    90,
    91,    92,    93,    94,    95,    96,    97,    98,    99,    78,    61,    60,    59,
    58,    57,    56,    55,    54,    53,    52,    51,    50,    49,    48,    47,    46,
    45,    44,    65,    66,    67,    68,    69,    70,    71,    72,    73,    74,    62,
    75,    76,    77,    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};

// The chase's head, position by position: 110 positions over the keys, 16 without an LED, and
// LED 0 held for the rest of the 170.
constexpr size_t kChaseLength = 170;
constexpr std::array<uint8_t, kChaseLength> MakeChaseOrder() {
    constexpr uint8_t walk[] = {
        0,  1,   2,   3,   4,     5,   6,   7,   8,   9,     10,  11,  12,  13,  14, 15, 17, 18, 19,
        20, 41,  40,  39,  38,    37,  36,  35,  34,  33,    32,  31,  30,  29,  28, 27, 26, 25, 24,
        23, 22,  21,  42,  43,    44,  45,  46,  47,  48,    49,  50,  51,  52,  53, 54, 55, 56, 57,
        58, 59,  60,  61,  119,   78,  77,  76,  75,  kNone, 74,  73,  72,  71,  70, 69, 68, 67, 66,
        65, 64,  63,  84,  kNone, 85,  86,  87,  88,  89,    90,  91,  92,  93,  94, 95, 96, 97, 98,
        99, 118, 117, 116, 115,   114, 113, 112, 111, 110,   109, 108, 107, 106, 105};
    static_assert(sizeof(walk) == 110);
    std::array<uint8_t, kChaseLength> order{};
    for (size_t i = 0; i < kChaseLength; ++i) {
        order[i] = i < 110 ? walk[i] : i < 126 ? kNone : 0;
    }
    return order;
}
inline constexpr std::array<uint8_t, kChaseLength> kChaseOrder = MakeChaseOrder();

// Twelve rings of LEDs around LED 51, from the centre out; kNone fills each ring.
constexpr int kRingCount = 12;
constexpr int kRingWidth = 12;
inline constexpr std::array<std::array<uint8_t, kRingWidth>, kRingCount> kRingGrid = {{
    {51, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone},
    {30, 50, 71, 72, 52, 31, kNone, kNone, kNone, kNone, kNone, kNone},
    {8, 29, 49, 70, 91, 92, 93, 73, 53, 32, kNone, kNone},
    {7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62},
    {6, 27, 47, 68, 89, 110, 95, 75, 55, 34, 10, 11},
    {5, 26, 46, 67, 88, 108, 111, 112, 56, 35, 12, 125},
    {4, 25, 45, 66, 87, 113, 96, 57, 36, 13, kNone, kNone},
    {3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14, kNone},
    {2, 23, 43, 64, 85, 107, 97, 76, 59, 38, kNone, kNone},
    {1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 102},
    {0, 21, 105, 117, 99, 78, 61, 40, kNone, kNone, kNone, kNone},
    {118, 119, 41, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone},
}};

// The columns of the flash start steps: seven cells each (kNoCell = none); LED 109 and LED 116
// sit in two columns each, and columns 14 and 15 share LEDs 34, 55, 95 and 112.
constexpr int kColumnCells = 7;
constexpr uint8_t X = kNoCell;
inline constexpr std::array<std::array<uint8_t, kColumnCells>, kColumns> kColumnLedTable = {{
    {X, X, X, X, X, X, 105},         // column 0
    {X, X, 21, 42, 63, 84, 106},     // column 1
    {X, 0, 22, 43, 64, 85, 107},     // column 2
    {X, 1, 23, 44, 65, 86, X},       // column 3
    {X, 2, 24, 45, 66, 87, X},       // column 4
    {X, 3, 25, 46, 67, 88, X},       // column 5
    {X, 4, 26, 47, 68, 89, 108},     // column 6
    {X, X, 27, 48, 69, 90, X},       // column 7
    {X, 5, 28, 49, 70, 91, X},       // column 8
    {X, 6, 29, 50, 71, 92, 109},     // column 9
    {X, 7, 30, 51, 72, 93, 109},     // column 10
    {X, 8, 31, 52, 73, 94, 110},     // column 11
    {X, 9, 32, 53, 74, X, 111},      // column 12
    {X, 10, 33, 54, 75, X, X},       // column 13
    {X, 11, 34, 55, X, 95, 112},     // column 14
    {X, 12, 34, 55, X, 95, 112},     // column 15
    {X, 13, 35, 56, X, X, 113},      // column 16
    {X, 14, 36, 57, X, 96, 114},     // column 17
    {X, 15, 37, 58, X, X, 115},      // column 18
    {X, 17, 38, 59, 76, 97, 116},    // column 19
    {125, 18, 39, 60, 77, 98, 116},  // column 20
    {X, 19, 40, 61, 78, 99, 117},    // column 21
    {X, 20, 41, X, 119, 118, X},     // column 22
}};

// Start phases of the column flash: six per column, read at 6 x column + cell, so a column's
// cell 6 takes the next column's first value and the last column's the closing 0.
constexpr size_t kColumnPhaseLength = 139;
inline constexpr std::array<uint8_t, kColumnPhaseLength> kColumnPhaseTable = {
    72,  52,  32,  12,  182, 162, 72,  52,  32, 12,  182, 162, 120, 100, 80,  60,  40, 20, 92,  82,
    72,  62,  52,  42,  160, 140, 120, 100, 80, 60,  80,  70,  60,  50,  20,  10,  90, 30, 0,   160,
    130, 100, 50,  30,  10,  180, 160, 140, 32, 22,  12,  2,   182, 172, 120, 100, 80, 60, 40,  20,
    20,  5,   185, 170, 155, 140, 60,  35,  15, 180, 155, 130, 120, 110, 100, 90,  80, 70, 192, 162,
    132, 102, 72,  32,  80,  70,  60,  50,  20, 10,  100, 95,  90,  85,  80,  75,  90, 80, 70,  60,
    50,  40,  140, 110, 80,  50,  20,  180, 70, 55,  40,  25,  10,  190, 120, 100, 80, 60, 40,  20,
    92,  82,  72,  62,  52,  42,  60,  50,  40, 30,  20,  10,  192, 162, 132, 102, 72, 32, 0};

// Positions into the serpentine walk that the sparkle picks from; 107 to 110 name no LED.
constexpr size_t kSparklePickCount = 104;
inline constexpr std::array<uint8_t, kSparklePickCount> kSparklePicks = {
    88,  24,  101, 57,  16, 69, 35, 34, 36,  51,  78,  18, 12,  66,  97, 9,  33, 41, 55, 52, 48,
    95,  77,  70,  104, 10, 23, 39, 3,  102, 17,  65,  22, 105, 31,  4,  85, 76, 15, 60, 54, 21,
    106, 83,  94,  6,   61, 49, 20, 5,  14,  107, 68,  98, 71,  27,  81, 1,  0,  87, 46, 75, 37,
    73,  32,  79,  8,   29, 72, 56, 44, 99,  13,  47,  42, 93,  108, 91, 80, 86, 89, 43, 28, 58,
    59,  109, 38,  53,  2,  62, 64, 90, 96,  74,  110, 92, 40,  25,  26, 7,  30, 50, 84, 45};

// The scripted frames of the script mode: up to twelve LEDs each, kNone filling.
constexpr int kScriptFrameCount = 52;
constexpr int kScriptFrameWidth = 12;
constexpr uint8_t N = kNone;
inline constexpr std::array<std::array<uint8_t, kScriptFrameWidth>, kScriptFrameCount>
    kScriptFrames = {{
        {25, 26, 50, 51, N, N, N, N, N, N, N, N},
        {0, 26, 27, 50, 51, N, N, N, N, N, N, N},
        {27, 28, 50, 51, N, N, N, N, N, N, N, N},
        {1, 27, 50, 51, N, N, N, N, N, N, N, N},
        {2, 27, 50, 51, N, N, N, N, N, N, N, N},
        {3, 28, 51, N, N, N, N, N, N, N, N, N},
        {4, 29, 51, N, N, N, N, N, N, N, N, N},
        {29, 51, N, N, N, N, N, N, N, N, N, N},
        {5, 29, 51, N, N, N, N, N, N, N, N, N},
        {6, 30, 51, N, N, N, N, N, N, N, N, N},
        {7, 30, 51, N, N, N, N, N, N, N, N, N},
        {8, 51, N, N, N, N, N, N, N, N, N, N},
        {31, 52, N, N, N, N, N, N, N, N, N, N},
        {9, 32, 52, N, N, N, N, N, N, N, N, N},
        {10, 32, 52, N, N, N, N, N, N, N, N, N},
        {11, 33, 52, N, N, N, N, N, N, N, N, N},
        {12, 34, 53, 52, N, N, N, N, N, N, N, N},
        {13, 34, 53, 52, N, N, N, N, N, N, N, N},
        {14, 34, 53, 52, N, N, N, N, N, N, N, N},
        {15, 35, 52, N, N, N, N, N, N, N, N, N},
        {36, 52, N, N, N, N, N, N, N, N, N, N},
        {37, 52, N, N, N, N, N, N, N, N, N, N},
        {38, 52, N, N, N, N, N, N, N, N, N, N},
        {39, 52, N, N, N, N, N, N, N, N, N, N},
        {41, 40, 38, 52, 54, 53, 55, 39, N, N, N, N},
        {119, 61, 60, 59, 58, 57, 56, 62, 54, 53, 52, N},
        {52, 53, 76, 78, 77, 54, 55, N, N, N, N, N},
        {73, 74, 75, 97, 98, 99, 118, N, N, N, N, N},
        {73, 74, 96, 117, 116, N, N, N, N, N, N, N},
        {73, 95, 96, 75, 116, 117, N, N, N, N, N, N},
        {73, 74, 95, 115, 116, N, N, N, N, N, N, N},
        {73, 95, 115, 114, N, N, N, N, N, N, N, N},
        {73, 95, 114, 113, N, N, N, N, N, N, N, N},
        {73, 95, 113, N, N, N, N, N, N, N, N, N},
        {73, 95, 112, N, N, N, N, N, N, N, N, N},
        {73, 94, 111, N, N, N, N, N, N, N, N, N},
        {73, 94, 125, 110, N, N, N, N, N, N, N, N},
        {73, 93, 109, N, N, N, N, N, N, N, N, N},
        {72, 92, 108, N, N, N, N, N, N, N, N, N},
        {72, 92, 108, N, N, N, N, N, N, N, N, N},
        {108, 91, 72, N, N, N, N, N, N, N, N, N},
        {108, 90, 91, 72, N, N, N, N, N, N, N, N},
        {108, 90, 71, 72, N, N, N, N, N, N, N, N},
        {108, 89, 90, 71, 72, N, N, N, N, N, N, N},
        {107, 88, 89, 71, 72, N, N, N, N, N, N, N},
        {106, 107, 87, 88, 89, 70, 71, 72, N, N, N, N},
        {105, 106, 87, 88, 70, 72, N, N, N, N, N, N},
        {124, 105, 86, 87, 88, 70, 71, 72, N, N, N, N},
        {123, 84, 85, 69, 70, 71, 72, 86, 102, N, N, N},
        {122, 63, 64, 65, 68, 66, 67, 50, 51, N, N, N},
        {121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, N},
        {51, 21, 22, 23, 24, 48, 49, 50, 120, N, N, N},
    }};

// The show's opening sweep (phase 0): twenty rows of up to six LEDs, kNoCell filling.
constexpr int kShowSweepRows = 20;
constexpr int kShowSweepWidth = 6;
inline constexpr std::array<std::array<uint8_t, kShowSweepWidth>, kShowSweepRows> kShowSweepTable =
    {{
        {0, 118, X, X, X, X},       // row 0
        {1, 117, X, X, X, X},       // row 1
        {2, 116, X, X, X, X},       // row 2
        {3, 115, 21, 118, X, X},    // row 3
        {4, 114, 22, 99, X, X},     // row 4
        {5, 113, 23, 98, X, X},     // row 5
        {6, 112, 24, 97, 42, 119},  // row 6
        {7, 111, 25, 96, 43, 78},   // row 7
        {8, 125, 26, 95, 44, 77},   // row 8
        {9, 109, 27, 94, 45, 76},   // row 9
        {33, 92, 28, 93, 46, X},    // row 10
        {54, 71, 29, 92, 47, 75},   // row 11
        {74, 50, 30, 71, 48, 62},   // row 12
        {94, 30, 31, 50, 49, 74},   // row 13
        {93, 31, 52, 30, 50, 73},   // row 14
        {92, 32, 72, 31, 51, 72},   // row 15
        {71, 33, 71, 52, 52, 71},   // row 16
        {50, 54, 50, 72, 53, X},    // row 17
        {30, 74, X, X, X, X},       // row 18
        {31, 94, X, X, X, X},       // row 19
    }};

// The show's pairs (phase 1).
constexpr int kShowPairCount = 16;
inline constexpr std::array<std::array<uint8_t, 2>, kShowPairCount> kShowPairTable = {{
    {30, 94},  // pair 0
    {31, 93},  // pair 1
    {32, 92},  // pair 2
    {33, 71},  // pair 3
    {54, 50},  // pair 4
    {74, 30},  // pair 5
    {94, 31},  // pair 6
    {93, 32},  // pair 7
    {92, 33},  // pair 8
    {71, 54},  // pair 9
    {50, 74},  // pair 10
    {51, 73},  // pair 11
    {52, 72},  // pair 12
    {53, 51},  // pair 13
    {73, 52},  // pair 14
    {72, 53},  // pair 15
}};

// Ticks between two frames by light mode and speed 0 to 4.
constexpr int kSpeedCount = 5;
constexpr std::array<uint8_t, kSpeedCount> kUsualSpeedRow = {8, 5, 3, 1, 0};
constexpr std::array<uint8_t, kSpeedCount> kColumnGradientSpeedRow = {12, 8, 5, 0, 0};  // mode 2
constexpr std::array<uint8_t, kSpeedCount> kPresetColourSpeedRow = {3, 3, 3, 3, 0};     // mode 17

// An LED's cell in the grid: the first one that holds it, columns scanned left to right and
// each column top to bottom.
struct GridCell {
    int8_t column;  // -1: the LED is not in the grid
    int8_t row;
};
constexpr std::array<GridCell, kLedCount> MakeLedCells() {
    std::array<GridCell, kLedCount> cells{};
    for (auto& cell : cells) {
        cell = {-1, -1};
    }
    for (int column = kColumns - 1; column >= 0; --column) {
        for (int row = kRows - 1; row >= 0; --row) {
            const uint8_t led = kKeyLayoutGrid[column][row];
            if (led < kLedCount) {
                cells[led] = {static_cast<int8_t>(column), static_cast<int8_t>(row)};
            }
        }
    }
    return cells;
}
inline constexpr std::array<GridCell, kLedCount> kLedCells = MakeLedCells();

// Whether a value is an LED of the serpentine walk.
constexpr std::array<bool, 256> MakeListedLeds() {
    std::array<bool, 256> listed{};
    for (uint8_t led : kSerpentineOrder) {
        if (led != kNone) {
            listed[led] = true;
        }
    }
    return listed;
}
inline constexpr std::array<bool, 256> kListedLeds = MakeListedLeds();

namespace detail {
template <size_t Size>
constexpr size_t CountLeds(const std::array<uint8_t, Size>& row) {
    size_t count = 0;
    for (uint8_t led : row) {
        count += led < kLedCount ? 1 : 0;
    }
    return count;
}
constexpr size_t CountRingLeds() {
    size_t count = 0;
    for (const auto& ring : kRingGrid) {
        count += CountLeds(ring);
    }
    return count;
}
constexpr bool RingsAreListed() {
    for (const auto& ring : kRingGrid) {
        for (uint8_t led : ring) {
            if (led != kNone && !kListedLeds[led]) {
                return false;
            }
        }
    }
    return true;
}
constexpr bool AllBelow(const auto& table, unsigned bound) {
    for (const auto& row : table) {
        for (uint8_t value : row) {
            if (value >= bound && value != kNone && value != kNoCell) {
                return false;
            }
        }
    }
    return true;
}
}  // namespace detail

static_assert(detail::CountLeds(kSerpentineOrder) == 107);
static_assert(detail::CountRingLeds() == 107);
static_assert(detail::RingsAreListed());
static_assert(detail::CountLeds(kChaseOrder) == 152);  // 108 over the keys, then 44 of LED 0
static_assert(kColumnPhaseTable[138] == 0 && kColumnPhaseTable[137] == 32);
static_assert(detail::AllBelow(kKeyLayoutGrid, kLedCount) &&
              detail::AllBelow(kRingGrid, kLedCount) &&
              detail::AllBelow(kColumnLedTable, kLedCount) &&
              detail::AllBelow(kScriptFrames, kLedCount) &&
              detail::AllBelow(kShowSweepTable, kLedCount) &&
              detail::AllBelow(kShowPairTable, kLedCount));
static_assert(kLedCells[109].column == 10 && kLedCells[51].column == 10 && kLedCells[51].row == 2);

}  // namespace keyboard_light_tables
