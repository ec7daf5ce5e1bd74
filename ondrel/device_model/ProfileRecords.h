#pragma once
// The device-kind records that the profile data reads from and writes into a profile section:
// the mouse's DPI stages and system settings, the keyboard's system settings and custom key
// colours, and the headset's audio settings. Packed, little-endian, passed by value; the DPI
// stage is copied byte for byte into the mouse's device-side profile record.

#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

struct DpiStage {
    std::uint8_t active;   // "StageActive"
    std::uint8_t xyMode;   // "StageXY"
    std::uint8_t dpiX[2];  // "StageDPIX", low byte first
    std::uint8_t dpiY[2];  // "StageDPIY", low byte first
    std::uint8_t red;      // "StageColorR"
    std::uint8_t green;    // "StageColorG"
    std::uint8_t blue;     // "StageColorB"
};
static_assert(sizeof(DpiStage) == 9);
static_assert(std::is_trivial_v<DpiStage>);

// Twenty mouse settings, numbered as the mouse page numbers them; field 7 is not stored.
struct MouseSystemSettings {
    std::uint16_t field[20];
};
static_assert(sizeof(MouseSystemSettings) == 40);
static_assert(std::is_trivial_v<MouseSystemSettings>);

struct KeyboardSystemSettings {
    std::uint16_t repeat;       // "Repeat"
    std::uint16_t repeatDelay;  // "RepeatDelay"
    std::uint16_t key6Flag;     // "Key6Flag"
    std::uint16_t pollingRate;  // "PollingRate"
    std::uint16_t wFlag;        // "WFlag"
    std::uint16_t winFlag;      // "WinFlag"
};
static_assert(sizeof(KeyboardSystemSettings) == 12);
static_assert(std::is_trivial_v<KeyboardSystemSettings>);

struct HeadsetSystemSettings {
    std::int32_t magicEnable;          // "MagicEnable"
    std::int32_t magicType;            // "MagicType"
    std::int32_t eqType;               // "EqType"
    std::int32_t customEqSelectIndex;  // "CustomEqSeletIndex"
    std::int32_t micInSelect;          // "MicInSelect"
    std::int32_t micInValue;           // "MicInValue"
    std::int32_t micMonitorSelect;     // "MicMoniterSelect"
    std::int32_t micMonitorValue;      // "MicMoniterValue"
};
static_assert(sizeof(HeadsetSystemSettings) == 32);
static_assert(std::is_trivial_v<HeadsetSystemSettings>);

struct CustomLightColor {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};
static_assert(sizeof(CustomLightColor) == 4);
static_assert(std::is_trivial_v<CustomLightColor>);

#pragma pack(pop)
