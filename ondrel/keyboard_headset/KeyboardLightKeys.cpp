// KeyboardLightEffects: key events, the ripple masks and the frames of the key-reactive and
// self-running ripple modes.

#include "ondrel/keyboard_headset/KeyboardLightEffects.h"

#include <algorithm>

#include "ondrel/keyboard_headset/KeyboardLightHelpers.h"

namespace tables = keyboard_light_tables;
using namespace keyboard_light;
using light_tables::BrightnessLevel;
using light_tables::Wheel;
using platform::ScopedLock;

namespace {

// The neighbour cells of a splash: column and row offsets, level gained on a press and lost on
// a release.
struct SplashNeighbour {
    int column;
    int row;
    int gain;
    int loss;
};
// For every offset here the opposite one is listed too. IsNeighbourHeld relies on that: it walks
// the same offsets from a lit cell to find the keys whose splash covers it, so entries must be
// added or removed in opposite pairs.
constexpr SplashNeighbour kSplashNeighbours[] = {
    {0, -1, 150, 15}, {0, 1, 150, 15}, {0, -2, 90, 90},  {0, 2, 90, 90},
    {-1, 0, 150, 15}, {1, 0, 150, 15}, {-1, -1, 90, 90}, {-1, 1, 90, 90},
    {1, -1, 90, 90},  {1, 1, 90, 90},  {-2, 0, 60, 90},  {2, 0, 60, 90}};

}  // namespace

// Ripple masks.

void KeyboardLightEffects::LightMaskedLeds(bool multiColour) {
    // Only rows 0 to 5 are looked up, so mask bits 6 and 7 light nothing while they still travel
    // through the masks.
    for (int column = 0; column < kColumns; ++column) {
        const uint8_t bits = MaskColumn(column);
        for (int row = 0; row < kRows; ++row) {
            const uint8_t led = GridLed(column, row);
            // A set bit over a gap in the grid, such as column 1, row 0, gives kNone and is
            // skipped here; the ripple itself carries on past it.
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

// Lights the cells under the masks without moving them; LightFrameSpecial3 does the moving.
void KeyboardLightEffects::LightFrameSpecial2() {
    ScopedLock guard(lock_);
    LightMaskedLeds(engine_.Settings().multiColor != 0);
}

// Moves the ripples one step outwards. Each of the four masks carries one quadrant, and each bit
// in it splits into a vertical and a sideways copy, so after n steps a ripple covers the cells
// whose column and row distances from its start add up to n: a diamond.
void KeyboardLightEffects::LightFrameSpecial3() {
    ScopedLock guard(lock_);
    // The step must read a snapshot: the two right-going masks take column c - 1, which this loop
    // has already overwritten.
    const auto old = masks_;
    auto at = [&old](int mask, int column) -> unsigned {
        return column >= 0 && column < kColumns
                   ? old[static_cast<size_t>(mask)][static_cast<size_t>(column)]
                   : 0u;
    };
    for (int c = 0; c < kColumns; ++c) {
        const size_t i = static_cast<size_t>(c);
        // Bit r stands for row r, so a right shift moves up. A bit 2 in column 10 (value 4)
        // becomes bit 1 in column 10 (value 2) and bit 2 in column 9. Bits shifted past row 0 drop
        // out.
        masks_[kUpLeft][i] = static_cast<uint8_t>(at(kUpLeft, c) >> 1 | at(kUpLeft, c + 1));
        masks_[kUpRight][i] = static_cast<uint8_t>(at(kUpRight, c) >> 1 | at(kUpRight, c - 1));
        // Downward bits stay alive in rows 6 and 7, below the visible grid, and drop out after bit
        // 7.
        masks_[kDownRight][i] =
            static_cast<uint8_t>((at(kDownRight, c) << 1 & 0xFF) | at(kDownRight, c - 1));
        masks_[kDownLeft][i] =
            static_cast<uint8_t>((at(kDownLeft, c) << 1 & 0xFF) | at(kDownLeft, c + 1));
    }
}

// Turns the ripple into a wave along one row: the up-right mask only moves right, the down-left
// mask only moves left, and the other two are cleared so that nothing stays behind at the start
// cell. Bits leaving the first or last column are lost.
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

// Starts a ripple by setting the same cell in all four masks. Rows 6 and 7 are accepted although
// the grid ends at row 5, which lets a ripple start below the keys. The bit is ORed in, so running
// ripples go on and setting a bit twice changes nothing.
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
    // Positions from kNoPosition up are refused before the search, so they can never match an
    // entry of keyPositions_.
    if ((kind != kPress && kind != kRelease) || keyPosition < 0 || keyPosition >= kNoPosition) {
        return;
    }
    // The lock stays held while OnLedKeyEvent and its handlers take it again, so lock_ has to
    // allow nested locking by one thread.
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
    // The mode decides what a key event leaves behind for the later frames: mask bits in modes 8
    // and 9, key states and levels in modes 7 and 25. Other modes ignore keys.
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

// Only seeds the masks; the frame methods light and move them. A release does nothing, and neither
// does an LED without a grid cell.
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

// Press and release both set full level and draw a new colour index. They differ in the stored
// state, which LightFrameKeyFade reads: 1 rises, 2 falls.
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
    // A press raises the surrounding levels on top of what is there, capped at 255: a neighbour of
    // two pressed keys gets 150 + 150 and ends at 255.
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
    // A release lowers only cells that no other held key covers. A direct neighbour at 150 drops
    // to 135 at once and LightFrameKeyFade takes it down from there; one two columns away goes
    // from 60 straight to 0.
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

// Tells whether a key other than led is held on this cell or close enough to splash onto it. led
// is left out because its own held flag is still set while its release is handled.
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

void KeyboardLightEffects::StartBottomRipples() {
    ScopedLock guard(lock_);
    // Row 6 lies just below the grid, so the ripple first shows in row 5, after one step.
    SetMaskBit(9, 6);
}

void KeyboardLightEffects::StartCornerRipples() {
    ScopedLock guard(lock_);
    // This cell has no LED; the ripple first shows one step later on LEDs 0 and 21.
    SetMaskBit(1, 0);
}

// Frames of the key-reactive and self-running ripple modes.

void KeyboardLightEffects::LightFrameKeyFade() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    for (int i = 0; i < kLeds; ++i) {
        const size_t k = static_cast<size_t>(i);
        // State 1 needs 17 frames from 0 to 255, state 2 needs 51 frames back to 0; with any other
        // state the level stays.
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
    // Lighting comes before moving, so a pressed key itself lights up before the ripple leaves its
    // cell.
    LightMaskedLeds(info.multiColor != 0);
    LightFrameSpecial3();
    for (int i = 0; i < kLeds; ++i) {
        engine_.DecayLedLevel(i, 8);
        const unsigned next = ColourIndex(i) + 7u;
        // The index restarts at 0 instead of carrying the remainder: 188 + 7 = 195 gives 0, not 3.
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
    // Both tests need the ripple's bit to be alone in column 9. A start in row 6 climbs to row 0
    // in six steps, giving 1; the next starts there and is back in row 6 after six more, giving
    // 64. The test may hit twice between two moves, which sets the same bit again.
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
        // This check also drops the kNoCell fillers of the sweep table.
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
            // 31 frames run through pairs 0 to 15 and then 0 to 14 again.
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
            // LED 124 is 11 columns and 3 rows from LED 52, so it lights after 14 moves.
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
    // A ripple from column 1, row 0 needs 21 + 6 = 27 moves to arrive alone at column 22, row 6,
    // and the way back is as long. Each arrival therefore starts the ripple that runs to the
    // opposite corner.
    if (MaskColumn(22) == 64) {
        SetMaskBit(22, 6);
    }
    LightMaskedLeds(info.multiColor != 0);
    LightFrameSpecial3();
    ShowFadingLeds(info, 16, true);
}
