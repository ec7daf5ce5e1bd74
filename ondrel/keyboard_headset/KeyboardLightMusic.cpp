// KeyboardLightEffects: the music styles of light mode 29 and the companion's colour of mode
// 30.

#include "ondrel/keyboard_headset/KeyboardLightEffects.h"

#include <algorithm>

#include "ondrel/keyboard_headset/KeyboardLightHelpers.h"

namespace tables = keyboard_light_tables;
using namespace keyboard_light;
using light_tables::BrightnessLevel;
using light_tables::Wheel;
using platform::ScopedLock;

namespace {

// The quietness of a band: 600 for silence, 0 for a value of 2000, negative above it. Wide
// arithmetic, so band values of any size give a defined result.
int64_t Quietness(int64_t value) {
    // A value of 1000 gives 300 and 3000 gives -300.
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
    // Both ends are included, and last must stay below kBandCount.
    for (int k = first; k <= last; ++k) {
        sum += bands[static_cast<size_t>(k)];
    }
    return sum;
}

}  // namespace

void KeyboardLightEffects::ClearMusicState() {
    ScopedLock guard(lock_);
    bands_.fill(0);
    // Every column starts out marked as used, so MusicDrops gives it light only after finding its
    // bottom key dark.
    dropFlags_.fill(1);
}

void KeyboardLightEffects::LightFrameMusic() {
    ScopedLock guard(lock_);
    // The bar, ring and drop styles take the bands through ConsumeBands; style 2 runs on the
    // ripple masks instead and leaves the bands alone.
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
    // The counter runs from 1 to 31 before it restarts, so the colour index moves once in 31
    // frames.
    if (engine_.Step3() > 30) {
        engine_.SetStep3(0);
        engine_.SetColourIndex(
            LightEngine::StepWrap(info.direction != 0, kBandCount, engine_.ColourIndex(), 1));
    }
    engine_.SetStep3(static_cast<uint8_t>(engine_.Step3() + 1));
    unsigned c = engine_.Position();
    for (int x = 0; x < kColumns; ++x) {
        // n is the first lit row, counted from the top. Silence gives 700 * 6 / 600 = 7, so no row
        // lights; 1000 gives 4 and lights rows 4 and 5; 2000 gives 1. Row 0 joins once the
        // quietness turns negative.
        const int64_t n = ((Quietness(bands[static_cast<size_t>(x)]) + 100) * 6) / 600;
        c = (c + 10) % kWheelSize;
        const LedColour colour = MusicColour(c);
        for (int y = 0; y < kRows; ++y) {
            const uint8_t led = GridLed(x, y);
            if (led >= kLeds) {
                continue;
            }
            // A key fades only when the one above it is below 10, so a falling bar goes dark from
            // the top down. Row 0 has no key above and fades in every frame. LightInBar below
            // overrides the fade for keys inside the bar.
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
        // The left bars read bands three apart from a start that moves with the colour index,
        // while the right bars keep to the odd bands 1 to 11.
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
            // Silence gives 14 on either side and lights nothing. A value of 1000 gives 8, which
            // lights column 8 on the left and columns 9 to 13 on the right; 2000 gives 2, which
            // lights columns 2 to 8 and 9 to 19.
            bool lit = false;
            if (j <= 8) {
                // The left bar grows from the middle towards the left edge.
                FadeUnlessHeld(led, j >= 1 ? GridLed(j - 1, r) : kNone, 10);
                lit = j >= left;
            } else {
                // The outer neighbour holds the key, so the bar shrinks from its tip inwards.
                // Columns run left to right, so here the neighbour still has its level from the
                // last frame, while on the left side it has already been updated.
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
    // The ripple is lit before it moves, so its start cell shows too. Keys it has passed fade and
    // end in the background colour through ShowOutsideBar.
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
    // With bands from 0 up, quiet lies between 0 and 20, so the cast loses nothing.
    StepCounter(info, 192, static_cast<uint8_t>(quiet));
    unsigned c = engine_.Position();
    for (int k = 0; k < tables::kRingCount; ++k) {
        c = (c + 9) % kWheelSize;
        for (uint8_t led : tables::kRingGrid[static_cast<size_t>(k)]) {
            // Skips the kNone fillers of the shorter rings.
            if (FindListedLed(led) == kNoLed) {
                continue;
            }
            // Silence gives 20 and lights no ring, a mean quietness of 300 gives 10 and lights
            // rings 0 to 9, and from 8 down all twelve are lit.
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
        // The colour index shifts which band feeds which column.
        o = (o + 1) % kBandCount;
        const int64_t n = ((Quietness(bands[o]) + 100) * 6) / 600;
        const uint8_t bottom = GridLed(i, kRows - 1);
        int32_t& dropped = dropFlags_[static_cast<size_t>(i)];
        // The flag is tested again for every row. While the bottom key is dark, lighting one row
        // does not block the next, so a column with n = 4 lights rows 4 and 5 in one frame.
        // Lighting the bottom key itself then closes the column until that key has faded below 10.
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
            // The new level is set after the key was shown, so it becomes visible in the next
            // frame.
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
    // The last group reads band 23, so kBandCount must be at least 24.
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
            // The key to the right holds this one, so a shrinking bar goes dark from its right
            // end.
            FadeUnlessHeld(led, j <= 20 ? GridLed(j + 1, i) : kNone, 10);
            // n is the last lit column: silence gives 23 - 26 = -3 and lights none, 1000 gives 23
            // - 15 = 8, and 2000 gives 23 - 3 = 20.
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
        // Silence gives 23, a value of 1000 gives 11, and 2000 gives 0, which lights the whole
        // row.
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
            // Odd rows grow from the left edge and even rows from the right. With n = 11 an odd
            // row lights columns 0 to 12, an even row columns 11 to 22. In silence an odd row
            // still lights column 0.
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
                // ShowOutsideBar is not used here because its colour argument would call
                // musicColour for dark keys too, and the wheel may only move on for keys that show
                // it.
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
    // Each set of band values serves one frame. If no new values arrive before the next, that
    // frame sees silence and the bars fade out instead of freezing. A second call within one frame
    // would return only zeros.
    const auto bands = bands_;
    bands_.fill(0);
    return bands;
}

// The neighbour is the key nearer the bar's tip, or the one above in a column. While it still
// glows at the threshold or more, this key keeps its level, so light goes out one key after
// another. kNone as neighbour means the key always fades.
void KeyboardLightEffects::FadeUnlessHeld(int led, uint8_t neighbour, int threshold) {
    if (neighbour < kLeds && Level(neighbour) >= threshold) {
        return;
    }
    engine_.DecayLedLevel(led, 29);
}

// Without the multicolour flag the index has no effect, so callers may pass any value.
LedColour KeyboardLightEffects::MusicColour(unsigned index) const {
    return audio_.multiColor ? Wheel(index)
                             : LedColour{audio_.fgRed, audio_.fgGreen, audio_.fgBlue};
}

LedColour KeyboardLightEffects::BackgroundColour() const {
    return {audio_.bkRed, audio_.bkGreen, audio_.bkBlue};
}

void KeyboardLightEffects::ShowOutsideBar(int led, LedColour music, uint8_t brightness) {
    const uint8_t level = Level(led);
    // Below 10 the key switches to the background colour at the full set brightness, not scaled by
    // its level. The level itself is left alone, as the fading is done by the callers.
    if (level < 10) {
        Put(led, BackgroundColour(), brightness);
    } else {
        Put(led, music, LightEngine::Scale(brightness, level));
    }
}

void KeyboardLightEffects::LightInBar(int led, LedColour music, uint8_t brightness) {
    // Storing the full level is what gives the key its afterglow: once the bar withdraws, the fade
    // starts from 255.
    SetLevel(led, 255);
    Put(led, music, LightEngine::Scale(brightness, 255));
}
