// KeyboardLightEffects: the frames of the ambient light modes and the start steps of the two
// flash modes.

#include "ondrel/keyboard_headset/KeyboardLightEffects.h"

#include <algorithm>

#include "ondrel/keyboard_headset/KeyboardLightHelpers.h"

namespace tables = keyboard_light_tables;
using namespace keyboard_light;
using light_tables::BrightnessLevel;
using light_tables::Wheel;
using platform::ScopedLock;

// Prepares the tables that LightFrameColumnFlash advances: the level table receives each LED's
// starting phase, not a brightness. It has to run before that mode's first frame, or levels left
// by another mode would be taken as phases.
void KeyboardLightEffects::StartColumnFlash() {
    ScopedLock guard(lock_);
    for (size_t c = 0; c < static_cast<size_t>(kColumns); ++c) {
        for (size_t r = 0; r < static_cast<size_t>(tables::kColumnCells); ++r) {
            const uint8_t led = tables::kColumnLedTable[c][r];
            if (led < kLeds) {
                // The phase table is flat with six entries per column, so column 2, cell 3 reads
                // entry 15. The colour index depends on the column alone, which starts a column in
                // one colour.
                SetLevel(led, tables::kColumnPhaseTable[6 * c + r]);
                SetColourIndex(led, static_cast<uint8_t>(7 * c));
            }
        }
    }
}

// Gives each LED its starting counter for LightFramePhasedFlash. The phases live in ledCounters_,
// so the level table is left alone, unlike in StartColumnFlash.
void KeyboardLightEffects::StartPhasedFlash() {
    ScopedLock guard(lock_);
    for (size_t c = 0; c < static_cast<size_t>(kColumns); ++c) {
        int v = 192 - 8 * static_cast<int>(c);
        for (size_t r = 0; r < static_cast<size_t>(tables::kColumnCells); ++r) {
            // The phase drops by 35 per cell, also for cells without an LED, so it depends only on
            // the place in the grid. Column 0 starts at 192 and gives 157, 122, 87, 52 and 17; a
            // further step gives -18, which 193 brings back to 175.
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

// Frames of the ambient modes.

void KeyboardLightEffects::LightFrameColumnWave() {
    // The lock is held for the whole frame, so code taking the same lock cannot see tables or
    // position half advanced. The other frame methods do the same.
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    const uint8_t b = BrightnessLevel(info.brightness);
    if (info.multiColor) {
        unsigned c = (StepCounter(info, 192, 1) + 1u) % kWheelSize;
        for (int column = 0; column < kColumns; ++column) {
            PutColumn(column, Wheel(c), b);
            c = (c + 7) % kWheelSize;
        }
        return;
    }
    // With one colour the wave is in the level. A counter of 95 becomes 0 for the first column,
    // then 7, 14 and so on; column 13 has 91 and column 14 wraps to 2.
    unsigned k = (StepCounter(info, 96, 1) + 1u) % 96;
    for (int column = 0; column < kColumns; ++column) {
        const uint8_t level = LightEngine::Scale(b, light_tables::ShortBreathCurve(k));
        PutColumn(column, FixedColour(info), level);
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
            PutColumn(column, Wheel(c), b);
            // Two wheel entries per column, against seven in LightFrameColumnWave, make the
            // colours change more slowly across the keyboard.
            c = (c + 2) % kWheelSize;
        }
        return;
    }
    unsigned k = StepCounter(info, 128, 1);
    for (int column = 0; column < kColumns; ++column) {
        const uint8_t level = LightEngine::Scale(b, light_tables::FlashCurve(k));
        PutColumn(column, FixedColour(info), level);
        // The remainder keeps the phase between 0 and 127: 125 plus 7 gives 4.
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
                // The colour advances only after an LED was drawn, so unused entries in the order
                // leave no jump between neighbours. The single-colour loop below does the same
                // with its phase.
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
    // The position stays between 0 and 127. A larger one left by another mode, such as the 174 of
    // LightFramePresetColour, restarts at 0. It is stored before the curve reads it, so this frame
    // already shows the new step.
    engine_.SetPosition(static_cast<uint8_t>(step >= 128 ? 0 : step));
    const uint8_t level = LightEngine::Scale(light_tables::BreathCurve(engine_.Position()),
                                             BrightnessLevel(info.brightness));
    for (int column = 0; column < kColumns; ++column) {
        // The colour index depends on the column and not on the position, so only the level moves
        // between frames.
        const LedColour colour = EffectColour(info, 7u * static_cast<unsigned>(column));
        PutColumn(column, colour, level);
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
        // Ring 0 takes wheel entry 138, ring 1 takes 126 and ring 11 takes 6. The subtraction is
        // unsigned, so a twelfth step would wrap; the formula holds for at most twelve rings.
        const LedColour colour = Wheel(138u - 12u * static_cast<unsigned>(k));
        for (uint8_t led : tables::kRingGrid[k]) {
            if (FindListedLed(led) != kNoLed) {
                Put(led, colour, b);
            }
        }
    }
}

// Draws six random places per frame, gives those that hold an LED full level and a random colour,
// then hands display to ShowFadingLeds. The same LED can be drawn twice, in which case the later
// colour stays.
void KeyboardLightEffects::LightFrameSparkle() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    for (int n = 0; n < 6; ++n) {
        const uint8_t pick = tables::kSparklePicks[Random(tables::kSparklePickCount)];
        // A pick is a place in the serpentine order, not an LED number. One past the end becomes
        // kNone, so that draw lights nothing.
        const uint8_t led =
            pick < tables::kSerpentineLength ? tables::kSerpentineOrder[pick] : kNone;
        if (led < kLeds) {
            SetColourIndex(led, static_cast<uint8_t>(Random(kWheelSize)));
            SetLevel(led, 255);
        }
    }
    ShowFadingLeds(info, 10, false);
}

// Moves every LED one wheel entry on per frame from its own index. Differences between LEDs come
// only from the indexes already stored, and of the settings only the brightness is used.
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
        PutRow(row, Wheel(c), b);
        // Rows lie 24 wheel entries apart, so the fourth row is 72 ahead of the first, before
        // wrapping.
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
        // The sum is formed as unsigned, so it cannot wrap at 255 before the test. A phase of 100
        // becomes 102; at the end of the range it restarts at 0 and the LED draws a new random
        // colour index.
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
    // The entry used for every mode value other than 1, 2 and 3.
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
    // Leaves the chosen entry as the shared position, which methods such as LightFrameBreathing
    // and LightFrameChase continue from.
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
        // The step comes before the ring is drawn, so with a counter of 10 the first rings take
        // entries 17, 24 and 31.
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
        // Only a level is passed, no colour: this method sets the brightness and does not choose
        // what the LED shows.
        PutLevel(i, b);
    }
}

// Moves a head one place per frame along the chase order, upwards when direction is not zero, and
// lets ShowFadingLeds draw the trail from the levels. The position runs from 0 to kChaseLength
// inclusive, so each pass has one frame that lights no new head. It is stored in a byte, so the
// length must not exceed 255.
void KeyboardLightEffects::LightFrameChase() {
    ScopedLock guard(lock_);
    const LightInfo info = engine_.Settings();
    auto lightHead = [this](unsigned position) {
        // The range check matters when counting down from a position another mode left beyond the
        // end: such steps light nothing until the order is reached.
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
        // Advances by one per frame, half the rate of LightFrameColumnFlash, and draws a new
        // random colour index on each restart. StartPhasedFlash supplies the first counters.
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
    // LEDs named by the current script frame restart at full level and colour index 0 before the
    // pass over all LEDs below.
    for (uint8_t led : tables::kScriptFrames[frame % tables::kScriptFrameCount]) {
        if (led < kLeds) {
            SetLevel(led, 255);
            SetColourIndex(led, 0);
        }
    }
    for (int i = 0; i < kLeds; ++i) {
        // The pass also covers LEDs just lit, so these show level 250 or index 3 in their first
        // frame. Untouched, an LED reaches level 0 after 51 frames and index 255 after 85; both
        // then stay at the limit instead of wrapping.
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
