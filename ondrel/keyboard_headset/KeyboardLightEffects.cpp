#include "ondrel/keyboard_headset/KeyboardLightEffects.h"

#include <algorithm>

#include "ondrel/keyboard_headset/KeyboardLightTables.h"
#include "platform/base/Random.h"

namespace tables = keyboard_light_tables;
using light_tables::BrightnessLevel;
using light_tables::Wheel;
using platform::ScopedLock;

namespace {

constexpr unsigned kWheelSize = 192;
constexpr uint8_t kNone = tables::kNone;
constexpr int kLeds = KeyboardLightEffects::kLedCount;

// A value in 0 to bound - 1 from the one random source.
unsigned Random(unsigned bound) {
    return platform::GetRandom().Next(bound) % bound;
}

LedColour FixedColour(const LightInfo& info) {
    return {info.red, info.green, info.blue};
}

// The effect colour: the wheel entry under the multicolour flag, else the settings' colour.
LedColour EffectColour(const LightInfo& info, unsigned index) {
    return info.multiColor ? Wheel(index) : FixedColour(info);
}

// The LED of a grid cell; kNone for a cell outside the grid.
uint8_t GridLed(int column, int row) {
    if (column < 0 || column >= tables::kColumns || row < 0 || row >= tables::kRows) {
        return kNone;
    }
    return tables::kKeyLayoutGrid[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

tables::GridCell CellOf(uint8_t led) {
    return led < kLeds ? tables::kLedCells[led] : tables::GridCell{-1, -1};
}

// The quietness of a band: 600 for silence, 0 for a value of 2000, negative above it. Wide
// arithmetic, so band values of any size give a defined result.
int64_t Quietness(int64_t value) {
    return 600 - (value * 600) / 2000;
}
// The same, except that a negative quietness counts as 500.
int64_t CappedQuietness(int64_t value) {
    const int64_t q = Quietness(value);
    return q < 0 ? 500 : q;
}

int64_t BandSum(const std::array<int32_t, KeyboardLightEffects::kBandCount>& bands, int first,
                int last) {
    int64_t sum = 0;
    for (int k = first; k <= last; ++k) {
        sum += bands[static_cast<size_t>(k)];
    }
    return sum;
}

// The neighbour cells of a splash: column and row offsets, level gained on a press and lost on
// a release.
struct SplashNeighbour {
    int column;
    int row;
    int gain;
    int loss;
};
constexpr SplashNeighbour kSplashNeighbours[] = {
    {0, -1, 150, 15}, {0, 1, 150, 15}, {0, -2, 90, 90},  {0, 2, 90, 90},
    {-1, 0, 150, 15}, {1, 0, 150, 15}, {-1, -1, 90, 90}, {-1, 1, 90, 90},
    {1, -1, 90, 90},  {1, 1, 90, 90},  {-2, 0, 60, 90},  {2, 0, 60, 90}};

}  // namespace

KeyboardLightEffects::KeyboardLightEffects(LightEngine& engine, IKeyboardLightHost& host)
    : engine_(engine), host_(host) {
    keyPositions_.fill(kNoPosition);
    lightPositions_.fill(kNoPosition);
}

int KeyboardLightEffects::FramePeriodTicks(int mode, int speed) {
    if (mode == 29) {
        return 2;
    }
    if (mode <= 0 || mode == 19 || mode > 30) {
        return -1;
    }
    const size_t column = static_cast<size_t>(std::clamp(speed, 0, tables::kSpeedCount - 1));
    switch (mode) {
        case 2:
            return tables::kColumnGradientSpeedRow[column];
        case 17:
            return tables::kPresetColourSpeedRow[column];
        default:
            return tables::kUsualSpeedRow[column];
    }
}

bool KeyboardLightEffects::RunFrame(int mode) {
    ScopedLock guard(lock_);
    switch (mode) {
        case 1:
            LightFrameColumnWave();
            break;
        case 2:
            LightFrameColumnGradient();
            break;
        case 3:
            LightFrameSerpentineWave();
            break;
        case 4:
            engine_.LightFrameColorCycle();
            break;
        case 5:
            LightFrameBreathing();
            break;
        case 6:
            LightFrameStatic();
            break;
        case 7:
            LightFrameKeyFade();
            break;
        case 8:
            LightFrameKeyRipple();
            break;
        case 9:
            LightFrameSideWave();
            break;
        case 10:
            LightFrameSparkle();
            break;
        case 11:
            LightFrameScatteredCycle();
            break;
        case 12:
            LightFrameRowWave();
            break;
        case 13:
            LightFrameBottomRipples();
            break;
        case 14:
            LightFrameShow();
            break;
        case 15:
            LightFrameColumnFlash();
            break;
        case 16:
            LightFrameCornerRipples();
            break;
        case 17:
            LightFramePresetColour();
            break;
        case 18:
            LightFrameRingWave();
            break;
        case 20:
            LightFrameCustomColours();
            break;
        case 21:
            LightFrameChase();
            break;
        case 22:
            LightFramePhasedFlash();
            break;
        case 23:
            engine_.LightFrameBlink();
            break;
        case 24:
            LightFrameScript();
            break;
        case 25:
            LightFrameKeyFade();
            break;
        case 26:
            engine_.LightFrameBreathingPresets();
            break;
        case 27:
            engine_.LightFrameBlinkPresets();
            break;
        case 28:
            engine_.LightFrameOff();
            break;
        case 29:
            LightFrameMusic();
            break;
        case 30:
            LightFrameCompanionColour();
            break;
        default:
            return false;  // 0, 19 and above 30: the light sequence
    }
    return true;
}

// Page inputs.

void KeyboardLightEffects::SetLedMaps(const LedMap& keyPositions, const LedMap& lightPositions) {
    ScopedLock guard(lock_);
    keyPositions_ = keyPositions;
    lightPositions_ = lightPositions;
}

void KeyboardLightEffects::SetAudioLightInfo(AudioLightInfo info) {
    ScopedLock guard(lock_);
    audio_ = info;
}

void KeyboardLightEffects::SetMusicBands(const int32_t* values, int count) {
    ScopedLock guard(lock_);
    const int given = values != nullptr ? std::clamp(count, 0, kBandCount) : 0;
    for (int k = 0; k < kBandCount; ++k) {
        bands_[static_cast<size_t>(k)] = k < given ? values[k] : 0;
    }
}

std::array<int32_t, KeyboardLightEffects::kBandCount> KeyboardLightEffects::TakeMusicBands() {
    ScopedLock guard(lock_);
    return ConsumeBands();
}

void KeyboardLightEffects::SetAudioLevels(const int32_t* values, int count) {
    ScopedLock guard(lock_);
    const int given = values != nullptr ? std::clamp(count, 0, kAudioLevelCount) : 0;
    for (int k = 0; k < kAudioLevelCount; ++k) {
        audioLevels_[static_cast<size_t>(k)] = k < given ? values[k] : 0;
    }
}

// Mode start.

void KeyboardLightEffects::StartMode(int mode, SettingsSource source) {
    {
        ScopedLock guard(lock_);
        LightFrameSpecial1();
        switch (mode) {
            case 13:
                StartBottomRipples();
                break;
            case 15:
                StartColumnFlash();
                break;
            case 16:
                StartCornerRipples();
                break;
            case 20:
                break;  // below, outside the lock: it talks to the page
            case 22:
                StartPhasedFlash();
                break;
            default:
                ScatterColourIndexes();
                break;
        }
    }
    if (mode == 20) {
        if (source == SettingsSource::Profile) {
            LoadCustomGroupColours();
        } else {
            ReadCustomKeyColours();
        }
    }
}

void KeyboardLightEffects::AfterProfileLightSettings(int mode) {
    ScopedLock guard(lock_);
    engine_.SetPosition(0);
    if (mode == 24) {
        for (int i = 0; i < kLeds; ++i) {
            SetColourIndex(i, 0);
        }
    }
}

void KeyboardLightEffects::LightFrameSpecial1() {
    ScopedLock guard(lock_);
    engine_.SetPosition(0);
    effectPhase_ = 0;
    for (int i = 0; i < kLeds; ++i) {
        SetColourIndex(i, 0);
        SetLevel(i, 0);
    }
    keyStates_.fill(0);
    for (auto& mask : masks_) {
        mask.fill(0);
    }
    ClearMusicState();
}

void KeyboardLightEffects::ScatterColourIndexes() {
    ScopedLock guard(lock_);
    unsigned s = 0;
    for (int i = 0; i < kLeds; ++i) {
        s += 33;
        if (s > 192) {
            s -= 192;
        }
        SetColourIndex(i, static_cast<uint8_t>(s));
    }
}

// Ripple masks.

void KeyboardLightEffects::LightMaskedLeds(bool multiColour) {
    for (int column = 0; column < kColumns; ++column) {
        const uint8_t bits = MaskColumn(column);
        for (int row = 0; row < kRows; ++row) {
            const uint8_t led = GridLed(column, row);
            if ((bits >> row & 1) == 0 || led >= kLeds) {
                continue;
            }
            SetLevel(led, 255);
            if (multiColour) {
                SetColourIndex(led, static_cast<uint8_t>(Random(kWheelSize)));
            }
        }
    }
}

void KeyboardLightEffects::LightFrameSpecial2() {
    ScopedLock guard(lock_);
    LightMaskedLeds(engine_.Settings().multiColor != 0);
}

void KeyboardLightEffects::LightFrameSpecial3() {
    ScopedLock guard(lock_);
    const auto old = masks_;
    auto at = [&old](int mask, int column) -> unsigned {
        return column >= 0 && column < kColumns
                   ? old[static_cast<size_t>(mask)][static_cast<size_t>(column)]
                   : 0u;
    };
    for (int c = 0; c < kColumns; ++c) {
        const size_t i = static_cast<size_t>(c);
        masks_[kUpLeft][i] = static_cast<uint8_t>(at(kUpLeft, c) >> 1 | at(kUpLeft, c + 1));
        masks_[kUpRight][i] = static_cast<uint8_t>(at(kUpRight, c) >> 1 | at(kUpRight, c - 1));
        masks_[kDownRight][i] =
            static_cast<uint8_t>((at(kDownRight, c) << 1 & 0xFF) | at(kDownRight, c - 1));
        masks_[kDownLeft][i] =
            static_cast<uint8_t>((at(kDownLeft, c) << 1 & 0xFF) | at(kDownLeft, c + 1));
    }
}

void KeyboardLightEffects::SweepRippleMasks() {
    ScopedLock guard(lock_);
    const auto old = masks_;
    masks_[kUpLeft].fill(0);
    masks_[kDownRight].fill(0);
    for (size_t c = 0; c < static_cast<size_t>(kColumns); ++c) {
        masks_[kUpRight][c] = c > 0 ? old[kUpRight][c - 1] : 0;
        masks_[kDownLeft][c] = c + 1 < static_cast<size_t>(kColumns) ? old[kDownLeft][c + 1] : 0;
    }
}

void KeyboardLightEffects::SetMaskBit(int column, int row) {
    if (column < 0 || column >= kColumns || row < 0 || row >= 8) {
        return;
    }
    for (auto& mask : masks_) {
        mask[static_cast<size_t>(column)] |= static_cast<uint8_t>(1u << row);
    }
}

uint8_t KeyboardLightEffects::MaskColumn(int column) const {
    if (column < 0 || column >= kColumns) {
        return 0;
    }
    uint8_t bits = 0;
    for (const auto& mask : masks_) {
        bits |= mask[static_cast<size_t>(column)];
    }
    return bits;
}

// Key events.

void KeyboardLightEffects::OnKeyEvent(int keyPosition, int kind) {
    if ((kind != kPress && kind != kRelease) || keyPosition < 0 || keyPosition >= kNoPosition) {
        return;
    }
    ScopedLock guard(lock_);
    for (int i = 0; i < kLeds; ++i) {
        if (keyPositions_[static_cast<size_t>(i)] == keyPosition) {
            OnLedKeyEvent(static_cast<uint8_t>(i), kind);
            return;
        }
    }
}

void KeyboardLightEffects::OnLedKeyEvent(uint8_t led, int kind) {
    if ((kind != kPress && kind != kRelease) || led >= kLeds) {
        return;
    }
    ScopedLock guard(lock_);
    switch (engine_.Settings().mode) {
        case 25:
            OnKeyEventSplash(led, kind);
            break;
        case 8:
            OnKeyEventRipple(led, kind);
            break;
        case 7:
            OnKeyEventGlow(led, kind);
            break;
        case 9:
            OnKeyEventSideWave(led, kind);
            break;
        default:
            break;
    }
}

void KeyboardLightEffects::OnKeyEventRipple(uint8_t led, int kind) {
    if (kind != kPress) {
        return;
    }
    const tables::GridCell cell = CellOf(led);
    if (cell.column < 0) {
        return;
    }
    ScopedLock guard(lock_);
    SetMaskBit(cell.column, cell.row);
}

void KeyboardLightEffects::OnKeyEventSideWave(uint8_t led, int kind) {
    OnKeyEventRipple(led, kind);
}

void KeyboardLightEffects::OnKeyEventGlow(uint8_t led, int kind) {
    if ((kind != kPress && kind != kRelease) || led >= kLeds) {
        return;
    }
    ScopedLock guard(lock_);
    keyStates_[led] = static_cast<uint8_t>(kind);
    SetLevel(led, 255);
    SetColourIndex(led, static_cast<uint8_t>(Random(kWheelSize)));
}

void KeyboardLightEffects::OnKeyEventSplash(uint8_t led, int kind) {
    const tables::GridCell cell = CellOf(led);
    if ((kind != kPress && kind != kRelease) || cell.column < 0) {
        return;
    }
    ScopedLock guard(lock_);
    if (kind == kPress) {
        keyStates_[led] = 1;
        heldKeys_[led] = 1;
        SetLevel(led, 255);
        for (const SplashNeighbour& n : kSplashNeighbours) {
            const uint8_t near = GridLed(cell.column + n.column, cell.row + n.row);
            if (near < kLeds) {
                keyStates_[near] = 1;
                SetLevel(near, static_cast<uint8_t>(std::min(255, Level(near) + n.gain)));
            }
        }
        return;
    }
    for (const SplashNeighbour& n : kSplashNeighbours) {
        const int column = cell.column + n.column;
        const int row = cell.row + n.row;
        const uint8_t near = GridLed(column, row);
        if (near < kLeds && !IsNeighbourHeld(column, row, led)) {
            keyStates_[near] = 2;
            SetLevel(near, static_cast<uint8_t>(std::max(0, Level(near) - n.loss)));
        }
    }
    if (!IsNeighbourHeld(cell.column, cell.row, led)) {
        keyStates_[led] = 2;
    }
    heldKeys_[led] = 0;
}

bool KeyboardLightEffects::IsNeighbourHeld(int column, int row, uint8_t led) {
    ScopedLock guard(lock_);
    auto held = [&](int c, int r) {
        const uint8_t other = GridLed(c, r);
        return other < kLeds && other != led && heldKeys_[other] == 1;
    };
    if (held(column, row)) {
        return true;
    }
    for (const SplashNeighbour& n : kSplashNeighbours) {
        if (held(column + n.column, row + n.row)) {
            return true;
        }
    }
    return false;
}

// Start steps of the self-running modes.

void KeyboardLightEffects::StartColumnFlash() {
    ScopedLock guard(lock_);
    for (size_t c = 0; c < static_cast<size_t>(kColumns); ++c) {
        for (size_t r = 0; r < static_cast<size_t>(tables::kColumnCells); ++r) {
            const uint8_t led = tables::kColumnLedTable[c][r];
            if (led < kLeds) {
                SetLevel(led, tables::kColumnPhaseTable[6 * c + r]);
                SetColourIndex(led, static_cast<uint8_t>(7 * c));
            }
        }
    }
}

void KeyboardLightEffects::StartPhasedFlash() {
    ScopedLock guard(lock_);
    for (size_t c = 0; c < static_cast<size_t>(kColumns); ++c) {
        int v = 192 - 8 * static_cast<int>(c);
        for (size_t r = 0; r < static_cast<size_t>(tables::kColumnCells); ++r) {
            v -= 35;
            if (v < 0) {
                v += 193;
            }
            const uint8_t led = tables::kColumnLedTable[c][r];
            if (led < kLeds) {
                ledCounters_[led] = static_cast<uint8_t>(v);
                SetColourIndex(led, static_cast<uint8_t>(7 * c));
            }
        }
    }
}

void KeyboardLightEffects::StartBottomRipples() {
    ScopedLock guard(lock_);
    SetMaskBit(9, 6);
}

void KeyboardLightEffects::StartCornerRipples() {
    ScopedLock guard(lock_);
    SetMaskBit(1, 0);
}

// Frames of the ambient modes.

void KeyboardLightEffects::LightFrameColumnWave() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    if (info.multiColor) {
        unsigned c = (StepCounter(info, 192, 1) + 1u) % kWheelSize;
        for (int column = 0; column < kColumns; ++column) {
            for (int row = 0; row < kRows; ++row) {
                Put(GridLed(column, row), Wheel(c), b);
            }
            c = (c + 7) % kWheelSize;
        }
        return;
    }
    unsigned k = (StepCounter(info, 96, 1) + 1u) % 96;
    for (int column = 0; column < kColumns; ++column) {
        const uint8_t level = LightEngine::Scale(b, light_tables::ShortBreathCurve(k));
        for (int row = 0; row < kRows; ++row) {
            Put(GridLed(column, row), FixedColour(info), level);
        }
        k = (k + 7) % 96;
    }
}

void KeyboardLightEffects::LightFrameColumnGradient() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    if (info.multiColor) {
        unsigned c = StepCounter(info, 192, 1);
        for (int column = 0; column < kColumns; ++column) {
            for (int row = 0; row < kRows; ++row) {
                Put(GridLed(column, row), Wheel(c), b);
            }
            c = (c + 2) % kWheelSize;
        }
        return;
    }
    unsigned k = StepCounter(info, 128, 1);
    for (int column = 0; column < kColumns; ++column) {
        const uint8_t level = LightEngine::Scale(b, light_tables::FlashCurve(k));
        for (int row = 0; row < kRows; ++row) {
            Put(GridLed(column, row), FixedColour(info), level);
        }
        k = (k + 7) % 128;
    }
}

void KeyboardLightEffects::LightFrameSerpentineWave() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    if (info.multiColor) {
        unsigned c = StepCounter(info, 192, 1);
        for (uint8_t led : tables::kSerpentineOrder) {
            if (led < kLeds) {
                Put(led, Wheel(c), b);
                c = (c + 5) % kWheelSize;
            }
        }
        return;
    }
    unsigned k = StepCounter(info, 96, 1);
    for (uint8_t led : tables::kSerpentineOrder) {
        if (led < kLeds) {
            Put(led, FixedColour(info), LightEngine::Scale(b, light_tables::ShortBreathCurve(k)));
            k = (k + 5) % 96;
        }
    }
}

void KeyboardLightEffects::LightFrameBreathing() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    // The breathing runs one way whatever the direction.
    const unsigned step = engine_.Position() + 1u;
    engine_.SetPosition(static_cast<uint8_t>(step >= 128 ? 0 : step));
    const uint8_t level = LightEngine::Scale(light_tables::BreathCurve(engine_.Position()),
                                             BrightnessLevel(info.brightness));
    for (int column = 0; column < kColumns; ++column) {
        const LedColour colour = EffectColour(info, 7u * static_cast<unsigned>(column));
        for (int row = 0; row < kRows; ++row) {
            Put(GridLed(column, row), colour, level);
        }
    }
}

void KeyboardLightEffects::LightFrameStatic() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    if (!info.multiColor) {
        for (int i = 0; i < kLeds; ++i) {
            Put(i, FixedColour(info), b);
        }
        return;
    }
    for (size_t k = 0; k < static_cast<size_t>(tables::kRingCount); ++k) {
        const LedColour colour = Wheel(138u - 12u * static_cast<unsigned>(k));
        for (uint8_t led : tables::kRingGrid[k]) {
            if (FindListedLed(led) != kNoLed) {
                Put(led, colour, b);
            }
        }
    }
}

void KeyboardLightEffects::LightFrameSparkle() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    for (int n = 0; n < 6; ++n) {
        const uint8_t pick = tables::kSparklePicks[Random(tables::kSparklePickCount)];
        const uint8_t led =
            pick < tables::kSerpentineLength ? tables::kSerpentineOrder[pick] : kNone;
        if (led < kLeds) {
            SetColourIndex(led, static_cast<uint8_t>(Random(kWheelSize)));
            SetLevel(led, 255);
        }
    }
    ShowFadingLeds(info, 10, false);
}

void KeyboardLightEffects::LightFrameScatteredCycle() {
    ScopedLock guard(lock_);
    const uint8_t b = BrightnessLevel(engine_.Settings().brightness);
    for (int i = 0; i < kLeds; ++i) {
        const unsigned next = ColourIndex(i) + 1u;
        SetColourIndex(i, static_cast<uint8_t>(next >= kWheelSize ? 0 : next));
        Put(i, Wheel(ColourIndex(i)), b);
    }
}

void KeyboardLightEffects::LightFrameRowWave() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    unsigned c = (StepCounter(info, 192, 1) + 1u) % kWheelSize;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            Put(GridLed(column, row), Wheel(c), b);
        }
        c = (c + 24) % kWheelSize;
    }
}

void KeyboardLightEffects::LightFrameColumnFlash() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    // The level table serves as each LED's phase on the flash curve.
    for (uint8_t led : tables::kSerpentineOrder) {
        if (led >= kLeds) {
            continue;
        }
        unsigned phase = Level(led) + 2u;
        if (phase >= kWheelSize) {
            phase = 0;
            SetColourIndex(led, static_cast<uint8_t>(Random(kWheelSize)));
        }
        SetLevel(led, static_cast<uint8_t>(phase));
        Put(led, EffectColour(info, ColourIndex(led)),
            LightEngine::Scale(b, light_tables::FlashCurve(phase)));
    }
}

void KeyboardLightEffects::LightFramePresetColour() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    uint8_t wheel = 174;
    switch (info.zzccMode) {
        case 1:
            wheel = 25;
            break;
        case 2:
            wheel = 70;
            break;
        case 3:
            wheel = 95;
            break;
        default:
            break;
    }
    engine_.SetPosition(wheel);
    const uint8_t b = BrightnessLevel(info.brightness);
    for (int i = 0; i < kLeds; ++i) {
        Put(i, Wheel(wheel), b);
    }
}

void KeyboardLightEffects::LightFrameRingWave() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    unsigned c = StepCounter(info, 192, 1);
    for (const auto& ring : tables::kRingGrid) {
        c = (c + 7) % kWheelSize;
        for (uint8_t led : ring) {
            if (FindListedLed(led) != kNoLed) {
                Put(led, Wheel(c), b);
            }
        }
    }
}

void KeyboardLightEffects::LightFrameCustomColours() {
    ScopedLock guard(lock_);
    const uint8_t b = BrightnessLevel(engine_.Settings().brightness);
    for (int i = 0; i < kLeds; ++i) {
        PutLevel(i, b);
    }
}

void KeyboardLightEffects::LightFrameChase() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    auto lightHead = [this](unsigned position) {
        const uint8_t led = position < tables::kChaseLength ? tables::kChaseOrder[position] : kNone;
        if (led < kLeds) {
            SetLevel(led, 254);
        }
    };
    unsigned step = engine_.Position();
    if (info.direction != 0) {
        if (step < tables::kChaseLength) {
            lightHead(step);
            ++step;
        } else {
            step = 0;
        }
    } else if (step > 0) {
        --step;
        lightHead(step);
    } else {
        step = tables::kChaseLength;
    }
    engine_.SetPosition(static_cast<uint8_t>(step));
    ShowFadingLeds(info, 21, true);
}

void KeyboardLightEffects::LightFramePhasedFlash() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    for (uint8_t led : tables::kSerpentineOrder) {
        if (led >= kLeds) {
            continue;
        }
        unsigned counter = ledCounters_[led] + 1u;
        if (counter >= kWheelSize) {
            counter = 0;
            SetColourIndex(led, static_cast<uint8_t>(Random(kWheelSize)));
        }
        ledCounters_[led] = static_cast<uint8_t>(counter);
        Put(led, EffectColour(info, ColourIndex(led)),
            LightEngine::Scale(b, light_tables::FlashCurve(counter)));
    }
}

void KeyboardLightEffects::LightFrameScript() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    const uint8_t frame = StepCounter(info, tables::kScriptFrameCount, 1);
    for (uint8_t led : tables::kScriptFrames[frame % tables::kScriptFrameCount]) {
        if (led < kLeds) {
            SetLevel(led, 255);
            SetColourIndex(led, 0);
        }
    }
    for (int i = 0; i < kLeds; ++i) {
        const uint8_t level = static_cast<uint8_t>(std::max(0, Level(i) - 5));
        const uint8_t index = static_cast<uint8_t>(std::min(255, ColourIndex(i) + 3));
        SetLevel(i, level);
        SetColourIndex(i, index);
        // With many colours the keys run through the wheel at full level; with one they fade.
        if (info.multiColor) {
            Put(i, Wheel(index), b);
        } else {
            Put(i, FixedColour(info), LightEngine::Scale(b, level));
        }
    }
}

// Frames of the key-reactive and self-running ripple modes.

void KeyboardLightEffects::LightFrameKeyFade() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    for (int i = 0; i < kLeds; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (keyStates_[k] == 1) {
            SetLevel(i, static_cast<uint8_t>(std::min(255, Level(i) + 15)));
        } else if (keyStates_[k] == 2) {
            SetLevel(i, static_cast<uint8_t>(std::max(0, Level(i) - 5)));
        }
        Put(i, EffectColour(info, ColourIndex(i)), LightEngine::Scale(b, Level(i)));
    }
}

void KeyboardLightEffects::LightFrameKeyRipple() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    LightMaskedLeds(info.multiColor != 0);
    LightFrameSpecial3();
    for (int i = 0; i < kLeds; ++i) {
        engine_.DecayLedLevel(i, 8);
        const unsigned next = ColourIndex(i) + 7u;
        SetColourIndex(i, static_cast<uint8_t>(next >= kWheelSize ? 0 : next));
        Put(i, EffectColour(info, ColourIndex(i)), LightEngine::Scale(b, Level(i)));
    }
}

void KeyboardLightEffects::LightFrameSideWave() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    LightMaskedLeds(info.multiColor != 0);
    SweepRippleMasks();
    ShowFadingLeds(info, 9, false);
}

void KeyboardLightEffects::LightFrameBottomRipples() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    // A ripple that has left the bottom edge (or reached the top row) starts the next one.
    const uint8_t bits = MaskColumn(9);
    if (bits == 1) {
        SetMaskBit(9, 0);
    } else if (bits == 64) {
        SetMaskBit(9, 6);
    }
    // The masks move on every second frame.
    if (effectPhase_ >= 2) {
        effectPhase_ = 0;
        LightMaskedLeds(info.multiColor != 0);
        LightFrameSpecial3();
    }
    ++effectPhase_;
    ShowFadingLeds(info, 13, false);
}

void KeyboardLightEffects::LightFrameShow() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    auto light = [this, &info](uint8_t led) {
        if (led < kLeds) {
            SetLevel(led, 255);
            if (info.multiColor) {
                SetColourIndex(led, static_cast<uint8_t>(Random(kWheelSize)));
            }
        }
    };
    const unsigned step = engine_.Position();
    switch (effectPhase_) {
        case 0:  // the opening sweep, row by row
            if (step < static_cast<unsigned>(tables::kShowSweepRows)) {
                for (uint8_t led : tables::kShowSweepTable[step]) {
                    light(led);
                }
            }
            if (step + 1 >= static_cast<unsigned>(tables::kShowSweepRows)) {
                engine_.SetPosition(0);
                effectPhase_ = 1;
            } else {
                engine_.SetPosition(static_cast<uint8_t>(step + 1));
            }
            break;
        case 1:  // pairs, then a wait for the middle to go dark
            if (step < 31) {
                const auto& pair = tables::kShowPairTable[step % tables::kShowPairCount];
                light(pair[0]);
                light(pair[1]);
                engine_.SetPosition(static_cast<uint8_t>(step + 1));
            } else if (Level(72) == 0) {
                effectPhase_ = 2;
                engine_.SetPosition(0);
            }
            break;
        case 2:  // one ripple from the middle
            OnKeyEventRipple(52, kPress);
            effectPhase_ = 3;
            break;
        case 3:  // it spreads until it reaches the bottom left corner
            LightMaskedLeds(info.multiColor != 0);
            LightFrameSpecial3();
            if (Level(124) != 0) {
                effectPhase_ = 4;
            }
            break;
        case 4:  // and starts over once that corner is dark
            if (Level(124) == 0) {
                effectPhase_ = 0;
                engine_.SetPosition(0);
            }
            break;
        default:
            break;
    }
    ShowFadingLeds(info, 14, false);
}

void KeyboardLightEffects::LightFrameCornerRipples() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    // Each corner starts a new ripple once the last one has left it.
    if (MaskColumn(1) == 1) {
        SetMaskBit(1, 0);
    }
    if (MaskColumn(22) == 64) {
        SetMaskBit(22, 6);
    }
    LightMaskedLeds(info.multiColor != 0);
    LightFrameSpecial3();
    ShowFadingLeds(info, 16, true);
}

// Music.

void KeyboardLightEffects::ClearMusicState() {
    ScopedLock guard(lock_);
    bands_.fill(0);
    dropFlags_.fill(1);
}

void KeyboardLightEffects::LightFrameMusic() {
    ScopedLock guard(lock_);
    switch (audio_.audioMode) {
        case 0:
            MusicColumnBars();
            break;
        case 1:
            MusicCentreBars();
            break;
        case 2:
            MusicRipple();
            break;
        case 3:
            MusicRings();
            break;
        case 4:
            MusicDrops();
            break;
        case 5:
            MusicRowBars();
            break;
        case 6:
            MusicSplitBars();
            break;
        default:
            break;  // an unknown style leaves the frame as it is
    }
}

void KeyboardLightEffects::MusicColumnBars() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    const auto bands = ConsumeBands();
    StepCounter(info, 192, 1);
    if (engine_.Step3() > 30) {
        engine_.SetStep3(0);
        engine_.SetColourIndex(
            LightEngine::StepWrap(info.direction != 0, kBandCount, engine_.ColourIndex(), 1));
    }
    engine_.SetStep3(static_cast<uint8_t>(engine_.Step3() + 1));
    unsigned c = engine_.Position();
    for (int x = 0; x < kColumns; ++x) {
        const int64_t n = ((Quietness(bands[static_cast<size_t>(x)]) + 100) * 6) / 600;
        c = (c + 10) % kWheelSize;
        const LedColour colour = MusicColour(c);
        for (int y = 0; y < kRows; ++y) {
            const uint8_t led = GridLed(x, y);
            if (led >= kLeds) {
                continue;
            }
            FadeUnlessHeld(led, GridLed(x, y - 1), 10);
            if (y < n) {
                ShowOutsideBar(led, colour, b);
            } else {
                LightInBar(led, colour, b);
            }
        }
    }
}

void KeyboardLightEffects::MusicCentreBars() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    const auto bands = ConsumeBands();
    StepCounter(info, 192, 1);
    engine_.SetColourIndex(
        LightEngine::StepWrap(info.direction != 0, kBandCount, engine_.ColourIndex(), 1));
    unsigned o = engine_.ColourIndex();
    for (int r = 0; r < kRows; ++r) {
        o = (o + 3) % kBandCount;
        const int64_t left = ((CappedQuietness(bands[o]) + 100) * 12) / 600;
        const int64_t right =
            ((CappedQuietness(bands[static_cast<size_t>(2 * r + 1)]) + 100) * 12) / 600;
        unsigned c = engine_.Position();
        for (int j = 0; j < kColumns; ++j) {
            c = (c + 7) % kWheelSize;
            const uint8_t led = GridLed(j, r);
            if (led >= kLeds) {
                continue;
            }
            bool lit = false;
            if (j <= 8) {
                // The left bar grows from the middle towards the left edge.
                FadeUnlessHeld(led, j >= 1 ? GridLed(j - 1, r) : kNone, 10);
                lit = j >= left;
            } else {
                FadeUnlessHeld(led, j <= 20 ? GridLed(j + 1, r) : kNone, 10);
                lit = j - 9 <= 12 - right;
            }
            if (lit) {
                LightInBar(led, MusicColour(c), b);
            } else {
                ShowOutsideBar(led, MusicColour(c), b);
            }
        }
    }
}

void KeyboardLightEffects::MusicRipple() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    LightMaskedLeds(info.multiColor != 0);
    LightFrameSpecial3();
    for (int i = 0; i < kLeds; ++i) {
        engine_.DecayLedLevel(i, 29);
        const unsigned next = ColourIndex(i) + 9u;
        SetColourIndex(i, static_cast<uint8_t>(next >= kWheelSize ? 0 : next));
        ShowOutsideBar(i, MusicColour(ColourIndex(i)), b);
    }
}

void KeyboardLightEffects::MusicRings() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    const auto bands = ConsumeBands();
    int64_t sum = 0;
    for (int32_t band : bands) {
        sum += CappedQuietness(band);
    }
    // Loud music lights every ring; the quieter it is, the fewer rings and the faster the
    // colours turn.
    const int64_t quiet = ((sum / kBandCount) * 20) / 600;
    StepCounter(info, 192, static_cast<uint8_t>(quiet));
    unsigned c = engine_.Position();
    for (int k = 0; k < tables::kRingCount; ++k) {
        c = (c + 9) % kWheelSize;
        for (uint8_t led : tables::kRingGrid[static_cast<size_t>(k)]) {
            if (FindListedLed(led) == kNoLed) {
                continue;
            }
            if (k < 20 - quiet) {
                Put(led, Wheel(c), LightEngine::Scale(b, 255));
                SetLevel(led, 255);
            } else {
                engine_.DecayLedLevel(led, 0);
                PutLevel(led, LightEngine::Scale(b, Level(led)));
            }
        }
    }
}

void KeyboardLightEffects::MusicDrops() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    const auto bands = ConsumeBands();
    unsigned o = engine_.ColourIndex();
    for (int i = 0; i < kColumns; ++i) {
        o = (o + 1) % kBandCount;
        const int64_t n = ((Quietness(bands[o]) + 100) * 6) / 600;
        const uint8_t bottom = GridLed(i, kRows - 1);
        int32_t& dropped = dropFlags_[static_cast<size_t>(i)];
        for (int j = 0; j < kRows; ++j) {
            // A column takes new light only once its bottom key has gone dark.
            if (bottom < kLeds && dropped != 0 && Level(bottom) < 10) {
                dropped = 0;
            }
            const uint8_t led = GridLed(i, j);
            if (led >= kLeds) {
                continue;
            }
            FadeUnlessHeld(led, GridLed(i, j - 1), 5);
            ShowOutsideBar(led, MusicColour(ColourIndex(led)), b);
            if (j >= n && dropped == 0) {
                SetLevel(led, 255);
                dropped = 1;
            }
        }
    }
}

void KeyboardLightEffects::MusicRowBars() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    const auto bands = ConsumeBands();
    const int64_t groups[kRows] = {BandSum(bands, 0, 1) / 3,   BandSum(bands, 2, 4) / 3,
                                   BandSum(bands, 5, 7) / 3,   BandSum(bands, 8, 11) / 3,
                                   BandSum(bands, 12, 16) / 3, BandSum(bands, 17, 23) / 3};
    StepCounter(info, 192, 1);
    engine_.SetColourIndex(LightEngine::StepWrap(info.direction != 0, 8, engine_.ColourIndex(), 1));
    for (int i = 0; i < kRows; ++i) {
        // The bass group lights the bottom row.
        const int64_t n = 23 - ((CappedQuietness(groups[kRows - 1 - i]) + 100) * 23) / 600;
        unsigned c = engine_.Position();
        for (int j = 0; j < kColumns; ++j) {
            c = (c + 3) % kWheelSize;
            const uint8_t led = GridLed(j, i);
            if (led >= kLeds) {
                continue;
            }
            FadeUnlessHeld(led, j <= 20 ? GridLed(j + 1, i) : kNone, 10);
            if (j <= n) {
                LightInBar(led, MusicColour(c), b);
            } else {
                ShowOutsideBar(led, MusicColour(c), b);
            }
        }
    }
}

void KeyboardLightEffects::MusicSplitBars() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    const auto bands = ConsumeBands();
    const int64_t groups[kRows] = {BandSum(bands, 0, 1) / 3,   BandSum(bands, 2, 3) / 3,
                                   BandSum(bands, 4, 6) / 3,   BandSum(bands, 7, 10) / 3,
                                   BandSum(bands, 11, 15) / 3, BandSum(bands, 16, 20) / 3};
    StepCounter(info, 192, 1);
    engine_.SetColourIndex(
        LightEngine::StepWrap(info.direction != 0, kBandCount, engine_.ColourIndex(), 1));
    for (int i = 0; i < kRows; ++i) {
        const int64_t n = (CappedQuietness(groups[i]) * 23) / 600;
        unsigned c = engine_.Position();
        // With many colours every use of the music colour moves on along the wheel.
        auto musicColour = [&]() {
            if (!audio_.multiColor) {
                return MusicColour(0);
            }
            c = (c + 2) % kWheelSize;
            return Wheel(c);
        };
        for (int a = 0; a < kColumns; ++a) {
            const uint8_t led = GridLed(a, i);
            if (led >= kLeds) {
                continue;
            }
            bool lit = false;
            if (i % 2 == 1) {
                FadeUnlessHeld(led, a <= 20 ? GridLed(a + 1, i) : kNone, 10);
                lit = a <= 23 - n;
            } else {
                FadeUnlessHeld(led, a >= 2 ? GridLed(a - 1, i) : kNone, 10);
                lit = a >= n;
            }
            if (lit) {
                LightInBar(led, musicColour(), b);
            } else if (Level(led) < 10) {
                Put(led, BackgroundColour(), b);
            } else {
                Put(led, musicColour(), LightEngine::Scale(b, Level(led)));
            }
        }
    }
}

void KeyboardLightEffects::LightFrameCompanionColour() {
    ScopedLock guard(lock_);
    const uint8_t b = BrightnessLevel(engine_.Settings().brightness);
    // The companion's levels carry a colour in their low bytes.
    const LedColour colour = {static_cast<uint8_t>(audioLevels_[0] & 0xFF),
                              static_cast<uint8_t>(audioLevels_[1] & 0xFF),
                              static_cast<uint8_t>(audioLevels_[2] & 0xFF)};
    for (int i = 0; i < kLeds; ++i) {
        Put(i, colour, b);
    }
}

std::array<int32_t, KeyboardLightEffects::kBandCount> KeyboardLightEffects::ConsumeBands() {
    const auto bands = bands_;
    bands_.fill(0);
    return bands;
}

void KeyboardLightEffects::FadeUnlessHeld(int led, uint8_t neighbour, int threshold) {
    if (neighbour < kLeds && Level(neighbour) >= threshold) {
        return;
    }
    engine_.DecayLedLevel(led, 29);
}

LedColour KeyboardLightEffects::MusicColour(unsigned index) const {
    return audio_.multiColor ? Wheel(index)
                             : LedColour{audio_.fgRed, audio_.fgGreen, audio_.fgBlue};
}

LedColour KeyboardLightEffects::BackgroundColour() const {
    return {audio_.bkRed, audio_.bkGreen, audio_.bkBlue};
}

void KeyboardLightEffects::ShowOutsideBar(int led, LedColour music, uint8_t brightness) {
    const uint8_t level = Level(led);
    if (level < 10) {
        Put(led, BackgroundColour(), brightness);
    } else {
        Put(led, music, LightEngine::Scale(brightness, level));
    }
}

void KeyboardLightEffects::LightInBar(int led, LedColour music, uint8_t brightness) {
    SetLevel(led, 255);
    Put(led, music, LightEngine::Scale(brightness, 255));
}

// Custom colour groups.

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
            if (position == kNoPosition || 3 * position + 2 >= block.size()) {
                continue;
            }
            const uint32_t entry = engine_.GetLedColor(i);
            Put(i, {block[3 * position], block[3 * position + 1], block[3 * position + 2]},
                static_cast<uint8_t>(entry >> 24));
        }
        colours = FrameColours();
    }
    host_.SetCustomLightColors(std::move(colours), group);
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
            Put(i, colour, static_cast<uint8_t>(engine_.GetLedColor(i) >> 24));
        }
        colours = FrameColours();
    }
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
        const CustomLightColor c = k < colours.size() ? colours[k] : CustomLightColor{};
        Put(i, {c.red, c.green, c.blue}, c.alpha);
    }
}

std::vector<CustomLightColor> KeyboardLightEffects::FrameColours() const {
    const int count = engine_.GetLedCount();
    std::vector<CustomLightColor> colours(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint32_t entry = engine_.GetLedColor(i);
        colours[static_cast<size_t>(i)] = {
            static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8),
            static_cast<uint8_t>(entry >> 16), static_cast<uint8_t>(entry >> 24)};
    }
    return colours;
}

// Small helpers.

uint8_t KeyboardLightEffects::FindListedLed(uint8_t value) {
    return tables::kListedLeds[value] ? value : kNoLed;
}

void KeyboardLightEffects::ShowFadingLeds(const LightInfo& info, int decayKind,
                                          bool serpentineOnly) {
    const uint8_t b = BrightnessLevel(info.brightness);
    auto show = [&](int led) {
        if (decayKind >= 0) {
            engine_.DecayLedLevel(led, decayKind);
        }
        Put(led, EffectColour(info, ColourIndex(led)), LightEngine::Scale(b, Level(led)));
    };
    if (serpentineOnly) {
        for (uint8_t led : tables::kSerpentineOrder) {
            if (led < kLeds) {
                show(led);
            }
        }
        return;
    }
    for (int i = 0; i < kLeds; ++i) {
        show(i);
    }
}

void KeyboardLightEffects::Put(int led, LedColour colour, uint8_t level) {
    if (led >= 0 && led < kLeds) {
        engine_.SetLedColor(led,
                            LightEngine::PackEntry(colour.red, colour.green, colour.blue, level));
    }
}

void KeyboardLightEffects::PutLevel(int led, uint8_t level) {
    if (led >= 0 && led < kLeds) {
        const uint32_t entry = engine_.GetLedColor(led);
        engine_.SetLedColor(led, (entry & 0x00FFFFFFu) | uint32_t(level) << 24);
    }
}

uint8_t KeyboardLightEffects::StepCounter(const LightInfo& info, uint8_t limit, uint8_t step) {
    engine_.SetPosition(
        LightEngine::StepWrap(info.direction != 0, limit, engine_.Position(), step));
    return engine_.Position();
}

uint8_t KeyboardLightEffects::Level(int led) const {
    return engine_.LevelEntry(led);
}

void KeyboardLightEffects::SetLevel(int led, uint8_t level) {
    engine_.SetLevelEntry(led, level);
}

uint8_t KeyboardLightEffects::ColourIndex(int led) const {
    return engine_.LedColourIndex(led);
}

void KeyboardLightEffects::SetColourIndex(int led, uint8_t index) {
    engine_.SetLedColourIndex(led, index);
}

// State readers.

uint8_t KeyboardLightEffects::LedCounter(int led) {
    ScopedLock guard(lock_);
    return led >= 0 && led < kLeds ? ledCounters_[static_cast<size_t>(led)] : 0;
}

uint8_t KeyboardLightEffects::KeyState(int led) {
    ScopedLock guard(lock_);
    return led >= 0 && led < kLeds ? keyStates_[static_cast<size_t>(led)] : 0;
}

uint8_t KeyboardLightEffects::HeldKey(int led) {
    ScopedLock guard(lock_);
    return led >= 0 && led < kLeds ? heldKeys_[static_cast<size_t>(led)] : 0;
}

uint8_t KeyboardLightEffects::RippleMaskByte(int mask, int column) {
    ScopedLock guard(lock_);
    if (mask < 0 || mask >= kMaskCount || column < 0 || column >= kColumns) {
        return 0;
    }
    return masks_[static_cast<size_t>(mask)][static_cast<size_t>(column)];
}

uint8_t KeyboardLightEffects::EffectPhase() {
    ScopedLock guard(lock_);
    return effectPhase_;
}

int32_t KeyboardLightEffects::MusicBand(int band) {
    ScopedLock guard(lock_);
    return band >= 0 && band < kBandCount ? bands_[static_cast<size_t>(band)] : 0;
}

int32_t KeyboardLightEffects::DropFlag(int column) {
    ScopedLock guard(lock_);
    return column >= 0 && column < kBandCount ? dropFlags_[static_cast<size_t>(column)] : 0;
}

int32_t KeyboardLightEffects::AudioLevel(int index) {
    ScopedLock guard(lock_);
    return index >= 0 && index < kAudioLevelCount ? audioLevels_[static_cast<size_t>(index)] : 0;
}
