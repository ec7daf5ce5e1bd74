// KeyboardLightEffects: the custom colour groups of light mode 20, which the page keeps in the
// profile and on the keyboard.

#include "ondrel/keyboard_headset/KeyboardLightEffects.h"

#include <algorithm>

#include "ondrel/keyboard_headset/KeyboardLightHelpers.h"

namespace tables = keyboard_light_tables;
using namespace keyboard_light;
using light_tables::BrightnessLevel;
using light_tables::Wheel;
using platform::ScopedLock;

// Moves the colours of custom groups between the LED frame, the profile and the keyboard. The
// frame is the meeting point: loading fills it from the profile, reading fills it from the
// keyboard, and filling paints it with one colour. Host calls are made without the effect lock, so
// local colour lists carry the data between the locked sections and the host. The frame has to be
// complete before WriteCustomKeyColours, because that call sends what the frame holds.
void KeyboardLightEffects::SetCustomGroup(int group) {
    if (group < 0 || group > kMaxCustomGroup) {
        return;
    }
    host_.SetCustomModeSel(group);
    host_.StoreCustomLightGroup(group);
    host_.SaveProfile();
}

void KeyboardLightEffects::LoadCustomGroupColours() {
    LoadGroup(true);
}

void KeyboardLightEffects::ReloadCustomGroupColours() {
    LoadGroup(false);
}

void KeyboardLightEffects::LoadGroup(bool selectRow) {
    const int group = host_.GetCustomLightGroup();
    if (group < 0 || group > kMaxCustomGroup) {
        return;
    }
    // Fetched before the lock is taken, so that the locked part is only the copy into the frame.
    const auto colours = host_.GetCustomLightColors(group, engine_.GetLedCount());
    {
        ScopedLock guard(lock_);
        CopyColoursToFrame(colours);
    }
    if (selectRow) {
        host_.SetCustomModeSel(group);
    }
    host_.WriteCustomKeyColours();
}

void KeyboardLightEffects::ReadCustomKeyColours() {
    // The group comes from the engine's light settings here, while LoadGroup asks the profile for
    // its selected one.
    const int group = engine_.Settings().customGroup;
    std::array<uint8_t, IKeyboardLightHost::kColourBlockBytes> block{};
    if (!host_.ReadKeyColors(group, block)) {
        // The zeroed block must not replace what the profile keeps: show the kept colours.
        const auto kept = host_.GetCustomLightColors(group, engine_.GetLedCount());
        ScopedLock guard(lock_);
        CopyColoursToFrame(kept);
        return;
    }
    std::vector<CustomLightColor> colours;
    {
        ScopedLock guard(lock_);
        for (int i = 0; i < kLeds; ++i) {
            const size_t position = lightPositions_[static_cast<size_t>(i)];
            // Each position takes three bytes, so 169 ends at byte 509 and fits, while 170 would
            // need byte 512 of a 512-byte block. A skipped LED keeps its present colour, which is
            // then stored with the others.
            if (position == kNoPosition || 3 * position + 2 >= block.size()) {
                continue;
            }
            // The block carries no levels, so the LED's current one is kept.
            const uint32_t entry = engine_.GetLedColor(i);
            Put(i, {block[3 * position], block[3 * position + 1], block[3 * position + 2]},
                static_cast<uint8_t>(entry >> 24));
        }
        colours = FrameColours();
    }
    host_.SetCustomLightColors(std::move(colours), group);
    // Reading the group back makes the frame show, and the keyboard receive, what the profile now
    // returns for it.
    const auto stored = host_.GetCustomLightColors(group, engine_.GetLedCount());
    {
        ScopedLock guard(lock_);
        CopyColoursToFrame(stored);
    }
    host_.WriteCustomKeyColours();
}

void KeyboardLightEffects::FillCustomGroupColours(bool on) {
    std::vector<CustomLightColor> colours;
    {
        ScopedLock guard(lock_);
        const LightInfo info = engine_.Settings();
        const LedColour colour = on ? FixedColour(info) : LedColour{0, 0, 0};
        for (int i = 0; i < kLeds; ++i) {
            // Because the level survives switching off, switching on again brings the colour back
            // at the same level.
            Put(i, colour, static_cast<uint8_t>(engine_.GetLedColor(i) >> 24));
        }
        colours = FrameColours();
    }
    // Sent before the group is checked: with no row selected (-1) the keyboard still gets the
    // fill, and the profile stays as it was.
    host_.WriteCustomKeyColours();
    const int group = host_.GetCustomModeSel();
    if (group < 0 || group > kMaxCustomGroup) {
        return;
    }
    host_.SetCustomLightColors(std::move(colours), group);
    host_.SaveProfile();
}

void KeyboardLightEffects::CopyColoursToFrame(const std::vector<CustomLightColor>& colours) {
    const int count = engine_.GetLedCount();
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        // LEDs beyond the end of a short list get a default entry, so no colour of the previous
        // group remains.
        const CustomLightColor c = k < colours.size() ? colours[k] : CustomLightColor{};
        Put(i, {c.red, c.green, c.blue}, c.alpha);
    }
}

std::vector<CustomLightColor> KeyboardLightEffects::FrameColours() const {
    const int count = engine_.GetLedCount();
    std::vector<CustomLightColor> colours(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t entry = engine_.GetLedColor(i);
        // The casts keep the low byte of each shift: entry 0x80302010 gives red 0x10, green 0x20,
        // blue 0x30 and level 0x80.
        colours[static_cast<size_t>(i)] = {
            static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8),
            static_cast<uint8_t>(entry >> 16), static_cast<uint8_t>(entry >> 24)};
    }
    return colours;
}
