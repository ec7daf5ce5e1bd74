#pragma once
// Small helpers shared by the source files of KeyboardLightEffects: grid look-ups, the colours
// of the settings and the one random source. Internal to the keyboard's light effects.

#include <cstdint>

#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/device_model/LightTables.h"
#include "ondrel/keyboard_headset/KeyboardLightEffects.h"
#include "ondrel/keyboard_headset/KeyboardLightTables.h"
#include "platform/base/Random.h"

namespace keyboard_light {

constexpr unsigned kWheelSize = 192;
constexpr uint8_t kNone = keyboard_light_tables::kNone;
constexpr int kLeds = KeyboardLightEffects::kLedCount;

// A value in 0 to bound - 1 from the one random source.
inline unsigned Random(unsigned bound) {
    return platform::GetRandom().Next(bound) % bound;
}

inline LedColour FixedColour(const LightInfo& info) {
    return {info.red, info.green, info.blue};
}

// The effect colour: the wheel entry under the multicolour flag, else the settings' colour.
inline LedColour EffectColour(const LightInfo& info, unsigned index) {
    return info.multiColor ? light_tables::Wheel(index) : FixedColour(info);
}

// The LED of a grid cell; kNone for a cell outside the grid.
inline uint8_t GridLed(int column, int row) {
    if (column < 0 || column >= keyboard_light_tables::kColumns || row < 0 ||
        row >= keyboard_light_tables::kRows) {
        return kNone;
    }
    return keyboard_light_tables::kKeyLayoutGrid[static_cast<size_t>(column)]
                                                [static_cast<size_t>(row)];
}

// An LED's cell in the grid; column -1 for an LED outside it.
inline keyboard_light_tables::GridCell CellOf(uint8_t led) {
    return led < kLeds ? keyboard_light_tables::kLedCells[led]
                       : keyboard_light_tables::GridCell{-1, -1};
}

}  // namespace keyboard_light
