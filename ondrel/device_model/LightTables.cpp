/*
 * Builds the colour wheel and the brightness curves at compile time and hands out single entries
 * through small look-up functions. Short written-out ramps are expanded by constexpr builders into
 * the full tables, and static assertions check a few entries of the wheel and the flash curve. The
 * look-ups wrap, clamp or reject an index before touching a table. Nothing here changes at run
 * time, so calls need no lock and no order.
 */
#include "ondrel/device_model/LightTables.h"

namespace light_tables {

namespace {

constexpr std::array<uint8_t, 32> kRise = {1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                           44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                           140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
// Not kRise reversed: it starts at 248 because the entry before it on the wheel already shows 255,
// so no colour stands twice in a row.
constexpr std::array<uint8_t, 32> kFall = {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                           114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                           29,  24,  20,  16,  12,  8,   6,   4,   2,   0};

// Six runs of 32 entries; in each, one component stays 255, one stays 0 and one moves. Entry 31 is
// {255, 255, 0} and entry 32 is {248, 255, 0}; entry 191, pure red, wraps to {255, 1, 0}.
constexpr std::array<LedColour, kWheelSize> MakeWheel() {
    std::array<LedColour, kWheelSize> wheel{};
    for (size_t k = 0; k < 32; ++k) {
        wheel[k] = {255, kRise[k], 0};
        wheel[32 + k] = {kFall[k], 255, 0};
        wheel[64 + k] = {0, 255, kRise[k]};
        wheel[96 + k] = {0, kFall[k], 255};
        wheel[128 + k] = {kRise[k], 0, 255};
        wheel[160 + k] = {255, 0, kFall[k]};
    }
    return wheel;
}

constexpr std::array<uint8_t, 64> kBreathRise = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

constexpr std::array<uint8_t, kBreathCurveSize> MakeBreathCurve() {
    std::array<uint8_t, kBreathCurveSize> curve{};
    for (size_t k = 0; k < 64; ++k) {
        curve[k] = kBreathRise[k];
        // The mirror doubles both ends: entries 63 and 64 are 255, entries 127 and 0 are 0, so
        // wrapping makes no jump.
        curve[127 - k] = kBreathRise[k];
    }
    return curve;
}

constexpr std::array<uint8_t, 89> kFlashLit = {
    0,   4,   8,   14,  22,  33,  45,  61,  77,  84,  100, 110, 120, 130, 140, 150, 158, 166,
    175, 182, 191, 204, 220, 234, 255, 248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182,
    176, 170, 164, 158, 152, 146, 140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,
    81,  77,  73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,
    20,  18,  16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1,   0};

// The lit part of the flash curve, then 0 up to its end.
constexpr std::array<uint8_t, kFlashCurveSize> MakeFlashCurve() {
    // The zero initialisation supplies the dark tail: the loop writes entries 0 to 88 and leaves
    // 89 to 191 alone.
    std::array<uint8_t, kFlashCurveSize> curve{};
    for (size_t k = 0; k < kFlashLit.size(); ++k) {
        curve[k] = kFlashLit[k];
    }
    return curve;
}

constexpr std::array<LedColour, kWheelSize> kWheel = MakeWheel();
constexpr std::array<uint8_t, kFlashCurveSize> kFlash = MakeFlashCurve();
static_assert(kFlash[24] == 255 && kFlash[25] == 248 && kFlash[88] == 0 && kFlash[87] == 1);
constexpr std::array<uint8_t, kBreathCurveSize> kBreath = MakeBreathCurve();
constexpr std::array<LedColour, kPresetCount> kPresets = {
    LedColour{0, 255, 180}, LedColour{0, 255, 0}, LedColour{255, 255, 255}, LedColour{255, 0, 0}};
constexpr std::array<uint8_t, kBrightnessCount> kBrightness = {0, 80, 135, 195, 255};

static_assert(kWheel[0].red == 255 && kWheel[0].green == 1 && kWheel[0].blue == 0);
static_assert(kWheel[63].red == 0 && kWheel[63].green == 255 && kWheel[63].blue == 0);
static_assert(kWheel[191].red == 255 && kWheel[191].green == 0 && kWheel[191].blue == 0);

// The rows that differ from the usual 8, 6, 4, 2, 1.
constexpr std::array<uint8_t, 5> kUsualRow = {8, 6, 4, 2, 1};
constexpr std::array<uint8_t, 5> kMouseRow5 = {16, 12, 8, 4, 2};
constexpr std::array<uint8_t, 5> kFourSpeedRow = {8, 5, 3, 1, 0};
constexpr std::array<uint8_t, 5> kFourSpeedRow2 = {12, 8, 5, 0, 0};

}  // namespace

LedColour Wheel(unsigned index) { return kWheel[index % kWheelSize]; }

uint8_t BreathCurve(unsigned index) { return kBreath[index % kBreathCurveSize]; }

// Leaves out the 16 darkest entries at each end: index 0 reads entry 16 and index 95 reads entry
// 111, both 22, so the result never drops below 22.
uint8_t ShortBreathCurve(unsigned index) { return kBreath[16 + index % kShortBreathCurveSize]; }

uint8_t FlashCurve(unsigned index) { return kFlash[index % kFlashCurveSize]; }

LedColour Preset(unsigned index) { return kPresets[index % kPresetCount]; }

uint8_t BrightnessLevel(unsigned index) {
    // Clamped, not wrapped: index 7 gives 255, where a modulo would give 135.
    return kBrightness[index < kBrightnessCount ? index : kBrightnessCount - 1];
}

// The four-speed rows hold 0 inside their range too, so a caller cannot tell such an entry from an
// out-of-range one: row 2 gives 5 at speed 2 and 0 at speed 3.
uint8_t StepTicks(StepTable table, unsigned row, unsigned speed) {
    // Columns 5 to 14 of every table are 0; so is everything outside.
    if (row >= kStepRows || speed >= kUsualRow.size()) {
        return 0;
    }
    switch (table) {
        case StepTable::Mouse:
            return row == 5 ? kMouseRow5[speed] : kUsualRow[speed];
        case StepTable::FourSpeed:
            return row == 2 ? kFourSpeedRow2[speed] : kFourSpeedRow[speed];
        case StepTable::Sync:
        case StepTable::PerLed:
        case StepTable::General:
            return kUsualRow[speed];
    }
    return 0;
}

}  // namespace light_tables
