#pragma once
// The constant tables of the PC-side light effects, shared by every device page (mouse, mouse
// pad, keyboard, headset). Every look-up goes through an accessor that keeps its index inside
// the table: indexes come from step counters that other modes leave behind and from profile
// bytes, so none of them is trusted to be in range.

#include <array>
#include <cstddef>
#include <cstdint>

struct LedColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

namespace light_tables {

constexpr size_t kWheelSize = 192;
constexpr size_t kBreathCurveSize = 128;
constexpr size_t kShortBreathCurveSize = 96;
constexpr size_t kFlashCurveSize = 192;
constexpr size_t kPresetCount = 4;
constexpr size_t kBrightnessCount = 5;
constexpr size_t kStepRows = 15;
constexpr size_t kStepColumns = 15;

// The five step tables: ticks (or thread turns) between two steps, by row (effect or mode) and
// column (speed).
enum class StepTable { Sync, PerLed, General, Mouse, FourSpeed };

// Colour-wheel entry; the index is taken modulo 192.
LedColour Wheel(unsigned index);
// The 128-step breathing curve (0 up to 255 and back); the index is taken modulo 128.
uint8_t BreathCurve(unsigned index);
// The 96-step curve (22 up to 255 and back); the index is taken modulo 96.
uint8_t ShortBreathCurve(unsigned index);
// The 192-step flash curve: a quick rise to 255 over steps 0 to 24, a slower fall to 0 by
// step 88, then dark; the index is taken modulo 192.
uint8_t FlashCurve(unsigned index);
// The four preset colours; the index is taken modulo 4.
LedColour Preset(unsigned index);
// Level of a brightness index 0-4; a larger index gives the brightest level.
uint8_t BrightnessLevel(unsigned index);
// Ticks between steps; rows and columns outside the table give 0, as its unused columns do.
uint8_t StepTicks(StepTable table, unsigned row, unsigned speed);

}  // namespace light_tables
