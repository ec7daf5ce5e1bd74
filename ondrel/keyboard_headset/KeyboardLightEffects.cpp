// KeyboardLightEffects: pacing and dispatch of the frames, the page's inputs, the mode start
// and the frame helpers; the frames themselves are in KeyboardLightAmbient, KeyboardLightKeys
// and KeyboardLightMusic, the custom colour groups in KeyboardLightGroups.

#include "ondrel/keyboard_headset/KeyboardLightEffects.h"

#include <algorithm>

#include "ondrel/keyboard_headset/KeyboardLightHelpers.h"

namespace tables = keyboard_light_tables;
using namespace keyboard_light;
using light_tables::BrightnessLevel;
using light_tables::Wheel;
using platform::ScopedLock;

// Decides how often a light mode draws, runs the matching frame, stores the page's inputs and
// resets the effect state when a mode starts. Data flows from the stored inputs and the engine's
// step counter, levels and colour indexes into LED entries, which the helpers here write through
// Put and PutLevel. The light thread's frames share this state with key events and the UI thread,
// so the operations work under one recursive lock. A mode start has to reset first and run the
// mode's own start step second, because the start step builds on the cleared state.
KeyboardLightEffects::KeyboardLightEffects(LightEngine& engine, IKeyboardLightHost& host)
    : engine_(engine), host_(host) {
    // With zeros instead of kNoPosition, every LED would claim position 0 until the page delivers
    // its maps.
    keyPositions_.fill(kNoPosition);
    lightPositions_.fill(kNoPosition);
}

int KeyboardLightEffects::FramePeriodTicks(int mode, int speed) {
    if (mode == 29) {
        return 2;
    }
    // The modes refused here are the ones RunFrame answers with false; without this test the
    // switch below would give them the usual pace. Mode 29 has already returned its fixed period.
    if (mode <= 0 || mode == 19 || mode > 30) {
        return -1;
    }
    // The clamp keeps the table index valid for any speed: -3 reads column 0 and 9 reads the last
    // column.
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
    // The lock is held for the whole frame, so a key event or a mode start falls before or after
    // it and never changes levels or masks halfway through the drawing.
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
            // Modes 7 and 25 draw the same fade; they differ in what a key event does to the state
            // (glow or splash).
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
    // A null pointer counts as zero values given. The loop still writes the whole table, so with 3
    // values given bands 3 to 24 become 0 and nothing of the previous set survives; with 40 given
    // only the first 25 are read.
    const int given = values != nullptr ? std::clamp(count, 0, kBandCount) : 0;
    for (int k = 0; k < kBandCount; ++k) {
        bands_[static_cast<size_t>(k)] = k < given ? values[k] : 0;
    }
}

std::array<int32_t, KeyboardLightEffects::kBandCount> KeyboardLightEffects::TakeMusicBands() {
    ScopedLock guard(lock_);
    // Reading and clearing happen under one hold of the lock, so a set stored by SetMusicBands
    // cannot arrive in between and be lost.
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
        // The reset and the start step share one hold of the lock, so the light thread cannot draw
        // a frame from a state that is reset but not yet prepared. LightFrameSpecial1 takes the
        // lock again, which works only because it is recursive.
        ScopedLock guard(lock_);
        // This must come before the switch: it sets every colour index to 0 and would wipe, for
        // example, the indexes that ScatterColourIndexes hands out.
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
    // The lock is free again here, since a host call may wait for the keyboard and would otherwise
    // hold up the frames and key events for that time.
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
    // StartMode has no case of its own for mode 24, so it leaves the indexes scattered. This
    // brings them back to 0, and therefore has to run after StartMode.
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
    // heldKeys_ is not cleared with the key states, so a key recorded as down before the mode
    // start is still recorded as down afterwards.
    keyStates_.fill(0);
    for (auto& mask : masks_) {
        mask.fill(0);
    }
    ClearMusicState();
}

// Gives neighbouring LED numbers colour indexes far apart, the same way on every run. Each step
// adds 33 and wraps into 1 to 192: LEDs 0 to 5 get 33, 66, 99, 132, 165 and 6 (198 - 192). Exactly
// 192 is kept, as on LED 63, so index 0 never appears; LED 64 starts the series again at 33.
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

// Small helpers.

uint8_t KeyboardLightEffects::FindListedLed(uint8_t value) {
    // kNoLed equals the number of LEDs, so Put ignores it and a caller may pass the result on
    // without testing it.
    return tables::kListedLeds[value] ? value : kNoLed;
}

void KeyboardLightEffects::ShowFadingLeds(const LightInfo& info, int decayKind,
                                          bool serpentineOnly) {
    const uint8_t b = BrightnessLevel(info.brightness);
    auto show = [&](int led) {
        // The fade comes before the drawing, so the entry shows the level after this frame's step.
        if (decayKind >= 0) {
            engine_.DecayLedLevel(led, decayKind);
        }
        Put(led, EffectColour(info, ColourIndex(led)), LightEngine::Scale(b, Level(led)));
    };
    if (serpentineOnly) {
        for (uint8_t led : tables::kSerpentineOrder) {
            // Entries of the walk that are not LED numbers are skipped before they reach the level
            // and colour index tables.
            if (led < kLeds) {
                show(led);
            }
        }
        // LEDs outside the walk neither fade nor get redrawn in this case; they keep their last
        // entry.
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

void KeyboardLightEffects::PutColumn(int column, LedColour colour, uint8_t level) {
    for (int row = 0; row < kRows; ++row) {
        // Put drops any GridLed result that is not an LED number, so the loop needs no test of its
        // own.
        Put(GridLed(column, row), colour, level);
    }
}

void KeyboardLightEffects::PutRow(int row, LedColour colour, uint8_t level) {
    for (int column = 0; column < kColumns; ++column) {
        Put(GridLed(column, row), colour, level);
    }
}

void KeyboardLightEffects::PutLevel(int led, uint8_t level) {
    if (led >= 0 && led < kLeds) {
        const uint32_t entry = engine_.GetLedColor(led);
        // The level is the top byte and the colour the lower three: entry 0x40102030 with level
        // 0x80 becomes 0x80102030.
        engine_.SetLedColor(led, (entry & 0x00FFFFFFu) | uint32_t(level) << 24);
    }
}

// Each call moves the shared position, so a frame that needs the value more than once must keep
// the returned one instead of calling again.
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
    // The byte holds one grid column with one bit per row, including rows 6 and 7, which have no
    // keys.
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
