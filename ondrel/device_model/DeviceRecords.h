#pragma once
// The packed records that cross between the device pages, the editors and the profile data.
// They are passed by value and copied byte for byte into device blocks, so their layouts are
// fixed: every byte has a name and every size is asserted. They are trivial types (copied
// with memcpy); value-initialise them (LightInfo info{}) to start from zeros.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

// The light settings of one device (or, in the per-LED records of a profile's "LightList",
// of one LED). Bytes 8 to 10 are never stored in a profile; the per-LED records use byte 10
// as the flag that the item was present in the list.
struct LightInfo {
    uint8_t mode;
    uint8_t brightness;
    uint8_t speed;
    uint8_t direction;
    uint8_t multiColor;  // 0 or 1
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t notStored[2];
    uint8_t setFlag;
    uint8_t zzccMode;
    uint8_t customGroup;
    uint8_t previousMode;
};
static_assert(sizeof(LightInfo) == 14);
static_assert(offsetof(LightInfo, setFlag) == 10);
static_assert(offsetof(LightInfo, zzccMode) == 11);
static_assert(std::is_trivial_v<LightInfo>);

// The music-reactive light settings: a background and a foreground colour.
struct AudioLightInfo {
    uint8_t audioMode;
    uint8_t bkRed;
    uint8_t bkGreen;
    uint8_t bkBlue;
    uint8_t fgRed;
    uint8_t fgGreen;
    uint8_t fgBlue;
    uint8_t multiColor;  // the seven-colour flag, 0 or 1
    uint8_t colorType;   // 0 or 1; not 0: a picked colour is the foreground colour
};
static_assert(sizeof(AudioLightInfo) == 9);
static_assert(std::is_trivial_v<AudioLightInfo>);

// One event of a macro or recoil block as the device stores it.
struct MacroEventRecord {
    uint8_t delayLow;   // delay in ms, bits 0 to 7
    uint8_t delayHigh;  // delay in ms, bits 8 to 15
    uint8_t type;       // kMacroType*, with kMacroPressBit set for a press
    uint8_t button;     // button bit or key code, by type
};
static_assert(sizeof(MacroEventRecord) == 4);
static_assert(std::is_trivial_v<MacroEventRecord>);

constexpr uint8_t kMacroPressBit = 0x80;
constexpr uint8_t kMacroTypeMouseButton = 1;
constexpr uint8_t kMacroTypeHorizontalMove = 4;
constexpr uint8_t kMacroTypeVerticalMove = 5;
constexpr uint8_t kMacroTypeModifierKey = 9;
constexpr uint8_t kMacroTypeKeyboardKey = 10;

// One step of a user light effect (an item of a custom light-effect file). Its first 14 bytes
// have the layout of LightInfo, which is how the frame builders receive it.
struct LedEffect {
    uint8_t mode;
    uint8_t brightness;
    uint8_t speed;
    uint8_t direction;
    uint8_t multiColor;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t reserved[8];
    int32_t time;   // the step's duration in ms ("Time")
    int32_t cycle;  // "Cyle"
};
static_assert(sizeof(LedEffect) == 24);
static_assert(offsetof(LedEffect, time) == 16);
static_assert(std::is_trivial_v<LedEffect>);

#pragma pack(pop)
