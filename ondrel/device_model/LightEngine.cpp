/*
 * Computes lighting effects one frame at a time and keeps the result in frame_, one packed word of
 * colour and level per LED. The built-in effects copy the settings, step shared state such as
 * position_ and levels_, and write through Put or FillAll to StoreEntry, which raises
 * frameGeneration_ when a word changes. RunCustomEffects plays a timed list guarded by lockA_,
 * while ApplyCustomEffects draws one record per LED under lockB_. Positions and levels move per
 * call, so their pace follows the caller's frame rate; blinking and the length of a list entry go
 * by the clock.
 */
#include "ondrel/device_model/LightEngine.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/Random.h"

using light_tables::BrightnessLevel;
using light_tables::StepTable;
using light_tables::StepTicks;
using light_tables::Wheel;

namespace {

// The mouse's LEDs by column, left to right (-1: none).
constexpr int kMouseColumnMap[LightEngine::kMouseColumns][LightEngine::kMouseColumnLeds] = {
    {0, 13, -1}, {1, 12, -1}, {2, 11, -1}, {3, 10, -1}, {4, 9, -1}, {5, 8, -1}, {6, 14, 7}};

// RequestRandomFadeRestart and StartLedFadeIfRandom both test for this mode, so a restart asked
// for in it is dropped if the settings have left it by the next frame.
constexpr int kRandomFadeMode = 6;
constexpr uint8_t kFadeRising = 1;
constexpr uint8_t kFadeFalling = 2;

LedColour ColourOf(const LightInfo& info) { return {info.red, info.green, info.blue}; }
LedColour ColourOf(const LedEffect& effect) { return {effect.red, effect.green, effect.blue}; }

// Blink periods are step-table ticks of 200 ms.
uint32_t BlinkPeriodMs(StepTable table, unsigned speed) {
    // A table value of 3 gives a period of 600 ms.
    return uint32_t(StepTicks(table, 0, speed)) * 200u;
}

}  // namespace

// Moves a position within 0 to limit - 1. Going down relies on 8-bit wrap-around: with limit 128
// and step 1, 0 becomes 255, which is not below the limit, so the result is 127. A start beyond
// the limit is also brought back, to 0 going up and to limit - step going down, which lets effects
// with different ranges share one position.
uint8_t LightEngine::StepWrap(bool up, uint8_t limit, uint8_t current, uint8_t step) {
    if (up) {
        const uint8_t next = static_cast<uint8_t>(current + step);
        return next >= limit ? 0 : next;
    }
    const uint8_t next = static_cast<uint8_t>(current - step);
    return next < limit ? next : static_cast<uint8_t>(limit - step);
}

LightEngine::LightEngine() {
    for (auto& entry : frame_) {
        entry.store(0, std::memory_order_relaxed);
    }
}

// Clamps the count to 0 to kMaxLeds, the bound that lets the per-LED arrays be indexed by any LED
// below the count. The whole frame is cleared, not just the LEDs in use, so a later larger count
// does not uncover old colours. The per-LED records restart at the new size with default values.
void LightEngine::SetLedCount(int count) {
    count = std::clamp(count, 0, kMaxLeds);
    ledCount_.store(count, std::memory_order_relaxed);
    for (auto& entry : frame_) {
        entry.store(0, std::memory_order_relaxed);
    }
    frameGeneration_.fetch_add(1, std::memory_order_release);
    {
        platform::ScopedLock guard(lockB_);
        ledEffects_.assign(static_cast<size_t>(count), LightInfo{});
    }
    InputsChanged();
}

uint32_t LightEngine::GetLedColor(int index) const {
    if (index < 0 || index >= GetLedCount()) {
        return 0;
    }
    return frame_[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

void LightEngine::SetLedColor(int index, uint32_t entry) {
    if (index < 0 || index >= GetLedCount()) {
        return;
    }
    StoreEntry(index, entry);
}

void LightEngine::StoreEntry(int index, uint32_t entry) {
    // The exchange stores the word and returns the old one in a single atomic step, so redrawing
    // the same colour leaves the generation alone. The release order means that a reader who loads
    // the new generation with acquire order also sees this word or a later one.
    if (frame_[static_cast<size_t>(index)].exchange(entry, std::memory_order_relaxed) != entry) {
        frameGeneration_.fetch_add(1, std::memory_order_release);
    }
}

void LightEngine::SetSettings(const LightInfo& info) {
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        settings_ = info;
    }
    // Called after the lock is released, so that whatever it reaches can call Settings() without
    // deadlock; settingsLock_ is not recursive.
    InputsChanged();
}

LightInfo LightEngine::Settings() const {
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_;
}

uint32_t LightEngine::Now() const { return platform::GetClock().GetTickCount(); }

// Indexes outside the LED count are dropped. The effects rely on this: they pass the -1 of
// ColumnLed, or fixed LED numbers that a smaller device lacks, without testing first.
void LightEngine::Put(int index, LedColour colour, uint8_t level) {
    if (index < 0 || index >= GetLedCount()) {
        return;
    }
    StoreEntry(index, PackEntry(colour.red, colour.green, colour.blue, level));
}

void LightEngine::FillAll(LedColour colour, uint8_t level) {
    const uint32_t word = PackEntry(colour.red, colour.green, colour.blue, level);
    const int count = GetLedCount();
    for (int i = 0; i < count; ++i) {
        StoreEntry(i, word);
    }
}

void LightEngine::Zero(int index) { Put(index, {0, 0, 0}, 0); }

void LightEngine::ZeroAll() { FillAll({0, 0, 0}, 0); }

// Column and slot are not checked and must lie inside the map. An empty slot and an LED beyond the
// current count both give -1, so column 6 has three LEDs only when the count is at least 15.
int LightEngine::ColumnLed(int column, int slot) const {
    const int led = kMouseColumnMap[column][slot];
    return led >= 0 && led < GetLedCount() ? led : -1;
}

// One breath takes 128 calls. In both directions position_ reaches 0 once per breath, and there
// the colour moves 16 wheel steps on: 0, 16 and so on to 176, then 0 again, twelve colours in all.
// The curve value is scaled by the brightness, so the setting caps the peak of the breath.
int LightEngine::LightFrameBreathing() {
    const LightInfo info = Settings();
    position_ = StepWrap(info.direction != 0, 128, position_, 1);
    if (position_ == 0) {
        colourIndex_ = static_cast<uint8_t>(colourIndex_ + 16 >= 192 ? 0 : colourIndex_ + 16);
    }
    const LedColour colour = info.multiColor ? Wheel(colourIndex_) : ColourOf(info);
    FillAll(colour, Scale(light_tables::BreathCurve(position_), BrightnessLevel(info.brightness)));
    return GetLedCount();
}

// Breathes as LightFrameBreathing does, but colourIndex_ counts the presets 0 to 3, and neither
// multiColor nor the colour of the settings has an effect.
int LightEngine::LightFrameBreathingPresets() {
    const LightInfo info = Settings();
    position_ = StepWrap(info.direction != 0, 128, position_, 1);
    if (position_ == 0) {
        colourIndex_ = static_cast<uint8_t>(colourIndex_ + 1 >= 4 ? 0 : colourIndex_ + 1);
    }
    FillAll(light_tables::Preset(colourIndex_),
            Scale(light_tables::BreathCurve(position_), BrightnessLevel(info.brightness)));
    return GetLedCount();
}

int LightEngine::LightFrameStatic() {
    const LightInfo info = Settings();
    FillAll(ColourOf(info), BrightnessLevel(info.brightness));
    return GetLedCount();
}

// A full turn of the wheel takes 192 calls. The speed setting is not used here, so only the
// caller's frame rate changes the pace.
int LightEngine::LightFrameColorCycle() {
    const LightInfo info = Settings();
    position_ = StepWrap(info.direction != 0, 192, position_, 1);
    FillAll(Wheel(position_), BrightnessLevel(info.brightness));
    return GetLedCount();
}

int LightEngine::LightFrameBlink() {
    const LightInfo info = Settings();
    const uint32_t now = Now();
    // The unsigned difference stays right when the tick count wraps past its 32-bit end. The wheel
    // position moves at dark flips too: from a dark start at 0, the lit phases show 16, 48, 80 and
    // so on.
    if (now - blinkTick_ >= BlinkPeriodMs(StepTable::General, info.speed)) {
        blinkOn_ = !blinkOn_;
        blinkTick_ = now;
        position_ = static_cast<uint8_t>(position_ + 16 >= 192 ? 0 : position_ + 16);
    }
    if (blinkOn_) {
        FillAll(info.multiColor ? Wheel(position_) : ColourOf(info),
                BrightnessLevel(info.brightness));
    } else {
        ZeroAll();
    }
    return GetLedCount();
}

int LightEngine::LightFrameBlinkPresets() {
    const LightInfo info = Settings();
    const uint32_t now = Now();
    if (now - blinkTick_ >= BlinkPeriodMs(StepTable::General, info.speed)) {
        blinkOn_ = !blinkOn_;
        blinkTick_ = now;
        position_ = static_cast<uint8_t>(position_ + 1 >= 4 ? 0 : position_ + 1);
    }
    if (blinkOn_) {
        FillAll(light_tables::Preset(position_), BrightnessLevel(info.brightness));
    } else {
        ZeroAll();
    }
    return GetLedCount();
}

int LightEngine::LightFrameOff() {
    ZeroAll();
    return GetLedCount();
}

// Gives neighbouring columns values 7 steps apart, so the columns show one moving stretch of the
// wheel or of the breath curve. With position_ at 191 the columns take wheel entries 0, 7, 14 up
// to 42. When position_ has risen by 7, each column but the last shows what its right neighbour
// showed before.
int LightEngine::MouseWaveFrame() {
    const LightInfo info = Settings();
    const uint8_t brightness = BrightnessLevel(info.brightness);
    if (info.multiColor) {
        position_ = StepWrap(info.direction != 0, 192, position_, 1);
        unsigned c = (position_ + 1u) % 192u;
        for (int column = 0; column < kMouseColumns; ++column) {
            for (int slot = 0; slot < kMouseColumnLeds; ++slot) {
                Put(ColumnLed(column, slot), Wheel(c), brightness);
            }
            c = (c + 7) % 192;
        }
    } else {
        // The short curve has 96 steps against the wheel's 192. A position of 150 left by the
        // multicolour branch is brought into range by this call, to 0 going up or 95 going down,
        // before it is used.
        position_ = StepWrap(info.direction != 0, 96, position_, 1);
        unsigned c = (position_ + 1u) % 96u;
        for (int column = 0; column < kMouseColumns; ++column) {
            const uint8_t level = Scale(light_tables::ShortBreathCurve(c), brightness);
            for (int slot = 0; slot < kMouseColumnLeds; ++slot) {
                Put(ColumnLed(column, slot), ColourOf(info), level);
            }
            c = (c + 7) % 96;
        }
    }
    return GetLedCount();
}

// Here levels_ is indexed by column, not by LED. Nonzero ring entries set their column to full
// level, the ring then moves one place, and each column decays before it is drawn. A column that
// the ring no longer refreshes therefore fades out as a tail.
int LightEngine::MouseRingFrame() {
    const LightInfo info = Settings();
    const bool direction = info.direction != 0;
    const uint8_t brightness = BrightnessLevel(info.brightness);
    position_ = StepWrap(direction, 192, position_, 1);
    ApplyRingLevels();
    StepRing(direction);
    for (int column = 0; column < kMouseColumns; ++column) {
        DecayLedLevel(column, info.mode);
        LedColour colour = ColourOf(info);
        if (info.multiColor) {
            // Every column moves the wheel on; while the wave's leading edge is lit, a column
            // keeps the colour it shows instead of taking the wheel's.
            position_ = static_cast<uint8_t>(position_ + 12);
            // position_ may pass the wheel's end inside the loop; 185 + 12 = 197 draws wheel entry
            // 5.
            colour = Wheel(position_ >= 192 ? position_ - 192 : position_);
            if (levels_[direction ? 0 : 6] != 0) {
                const int first = ColumnLed(column, 0);
                // Slot 0 holds the lowest LED number of its column, so if that LED is beyond the
                // count the others are too, and skipping the column loses nothing.
                if (first < 0) {
                    continue;
                }
                const uint32_t shown = GetLedColor(first);
                colour = {uint8_t(shown), uint8_t(shown >> 8), uint8_t(shown >> 16)};
            }
        }
        const uint8_t level = Scale(levels_[static_cast<size_t>(column)], brightness);
        for (int slot = 0; slot < kMouseColumnLeds; ++slot) {
            Put(ColumnLed(column, slot), colour, level);
        }
    }
    return GetLedCount();
}

int LightEngine::MouseRandomFadeFrame() {
    // The exchange takes the request and clears it in one step, so one request restarts the fades
    // once, and a request arriving later is kept for the next frame.
    if (fadeRestartAsked_.exchange(false)) {
        RestartRandomFade();
    }
    const LightInfo info = Settings();
    const uint8_t brightness = BrightnessLevel(info.brightness);
    const int count = GetLedCount();
    for (int i = 0; i < count; ++i) {
        uint8_t& level = levels_[static_cast<size_t>(i)];
        uint8_t& state = fadeStates_[static_cast<size_t>(i)];
        // StartLedFade sets the level to 255 already, so a fresh fade shows full level for one
        // frame and turns to falling. It then loses 15 a frame and reaches 0 after 17 more frames,
        // where it stays until the next restart.
        if (state == kFadeRising) {
            if (level != 255) {
                level = static_cast<uint8_t>(std::min(255, level + 15));
            }
            if (level == 255) {
                state = kFadeFalling;
            }
        } else if (state == kFadeFalling) {
            level = static_cast<uint8_t>(std::max(0, level - 15));
        }
        const LedColour colour =
            info.multiColor ? Wheel(ledColourIndexes_[static_cast<size_t>(i)]) : ColourOf(info);
        Put(i, colour, Scale(level, brightness));
    }
    return count;
}

// Lowers one level by the first rule that fits, with large steps while it is bright and steps of 1
// near the end. In mode 0 a level of 255 runs 215, 175, 135, 95, 65, 35, 20, 12 and then down by
// ones, 20 calls to reach 0. No rule takes off more than its own bound, so the 8-bit level cannot
// wrap below 0, and 0 itself matches no rule.
void LightEngine::DecayLedLevel(int index, int mode) {
    if (index < 0 || index >= kMaxLeds) {
        return;
    }
    uint8_t& level = levels_[static_cast<size_t>(index)];
    struct Rule {
        int atLeast;
        int minus;
    };
    // Each rule: from this level on, take this much off. The last rule (above 16, or above 0)
    // is written with its bound + 1.
    static constexpr Rule kMode0[] = {{128, 40}, {64, 30}, {32, 15}, {17, 8}, {1, 1}};
    static constexpr Rule kMode29[] = {{144, 45}, {128, 40}, {112, 35}, {96, 30}, {80, 25},
                                       {64, 20},  {32, 10},  {17, 5},   {1, 1}};
    static constexpr Rule kOther[] = {{128, 40}, {64, 30}, {32, 10}, {17, 8}, {1, 1}};
    auto apply = [&level](const auto& rules) {
        for (const Rule& rule : rules) {
            if (level >= rule.atLeast) {
                level = static_cast<uint8_t>(level - rule.minus);
                // Leaving after the first match is essential: otherwise the reduced level would be
                // tested against the later rules and lose several steps in one call.
                return;
            }
        }
    };
    if (mode == 0) {
        apply(kMode0);
    } else if (mode == 29) {
        apply(kMode29);
    } else {
        apply(kOther);
    }
}

// Covers the first nine entries whatever the LED count, because the levels stand for columns here.
// A zero ring entry leaves its level alone, so that it can go on decaying.
void LightEngine::ApplyRingLevels() {
    for (int i = 0; i <= 8; ++i) {
        if (ring_[static_cast<size_t>(i)] != 0) {
            levels_[static_cast<size_t>(i)] = 255;
        }
    }
}

// Here the levels belong to LEDs, so the loop stops at the LED count or the ring's size, whichever
// is smaller.
void LightEngine::ApplyRingLevelsToLeds() {
    const int count = std::min(GetLedCount(), kRingSize);
    for (int i = 0; i < count; ++i) {
        if (ring_[static_cast<size_t>(i)] != 0) {
            levels_[static_cast<size_t>(i)] = 255;
        }
    }
}

namespace {

constexpr int kChasePairs = 7;

// Reads the low three bytes as red, green and blue and leaves the level out, so a colour taken
// from the frame can be drawn again at a new level.
LedColour ColourOfEntry(uint32_t entry) {
    return {static_cast<uint8_t>(entry & 0xFF), static_cast<uint8_t>((entry >> 8) & 0xFF),
            static_cast<uint8_t>((entry >> 16) & 0xFF)};
}

}  // namespace

// Draws seven pairs that close in on each other: pair 0 is LEDs 1 and 14, pair 6 is LEDs 7 and 8,
// and LED 0 is not drawn. Both LEDs of a pair share the level at the pair's index. The caller owns
// ringStep and must hand the same variable to successive calls, since it carries the ring's
// timing.
int LightEngine::ChasePairsFrame(uint8_t& ringStep) {
    const LightInfo info = Settings();
    const bool direction = info.direction != 0;
    const uint8_t brightness = BrightnessLevel(info.brightness);
    const int count = GetLedCount();
    position_ = StepWrap(direction, 192, position_, 1);
    // Started from 0, the ring first moves on the third call and then on every second one, while
    // the levels decay on every call. Levels are set before the rotation, so each lit entry shows
    // at its current place before it moves on.
    if (ringStep >= 2) {
        ringStep = 0;
        ApplyRingLevelsToLeds();
        RotateLedRing(8, !direction);
    }
    ++ringStep;
    for (int pair = 0; pair < kChasePairs; ++pair) {
        DecayLedLevel(pair, info.mode);
        const int first = pair + 1;
        const int second = 14 - pair;
        LedColour colour = ColourOf(info);
        if (info.multiColor) {
            position_ = static_cast<uint8_t>(position_ + 12);
            const unsigned wheel = position_ >= 192 ? position_ - 192u : position_;
            // While the chase's head is lit, a pair keeps the colour its first LED shows.
            const int head = direction ? 0 : count - 1;
            colour = head >= 0 && LevelEntry(head) != 0 ? ColourOfEntry(GetLedColor(first)) : Wheel(wheel);
        }
        const uint8_t level = Scale(levels_[static_cast<size_t>(pair)], brightness);
        Put(first, colour, level);
        Put(second, colour, level);
    }
    return count;
}

// The chase of ChasePairsFrame with one level per LED. The ring turns over its full size, and a
// nonzero direction moves entries to higher indexes, where the pair version moves them to lower
// ones.
int LightEngine::ChaseEveryLedFrame(uint8_t& ringStep) {
    const LightInfo info = Settings();
    const bool direction = info.direction != 0;
    const uint8_t brightness = BrightnessLevel(info.brightness);
    const int count = GetLedCount();
    position_ = StepWrap(direction, 192, position_, 1);
    if (ringStep >= 2) {
        ringStep = 0;
        ApplyRingLevelsToLeds();
        RotateLedRing(kRingSize, direction);
    }
    ++ringStep;
    for (int i = 0; i < count; ++i) {
        DecayLedLevel(i, info.mode);
        LedColour colour = ColourOf(info);
        if (info.multiColor) {
            position_ = static_cast<uint8_t>(position_ + 12);
            const unsigned wheel = position_ >= 192 ? position_ - 192u : position_;
            const int head = direction ? 0 : count - 1;
            colour = LevelEntry(head) != 0 ? ColourOfEntry(GetLedColor(i)) : Wheel(wheel);
        }
        Put(i, colour, Scale(levels_[static_cast<size_t>(i)], brightness));
    }
    return count;
}

void LightEngine::StepRing(bool right) { RotateLedRing(kRingSize, right); }

// Turns the first count entries by one place and leaves the rest alone. With count 4, {1, 0, 0, 0}
// becomes {0, 1, 0, 0} to the right and {0, 0, 0, 1} to the left. Counts below 2 return early,
// which also keeps count - 1 from pointing before the ring.
void LightEngine::RotateLedRing(int count, bool right) {
    count = std::min(count, kRingSize);
    if (count < 2) {
        return;
    }
    if (right) {
        std::rotate(ring_.begin(), ring_.begin() + count - 1, ring_.begin() + count);
    } else {
        std::rotate(ring_.begin(), ring_.begin() + 1, ring_.begin() + count);
    }
}

// Clears the inputs of the ring and chase effects only. The frame keeps its colours until the next
// draw, and the fade states stay as they are.
void LightEngine::ClearLightBuffers() {
    levels_.fill(0);
    ring_.fill(0);
}

uint8_t LightEngine::RingEntry(int index) const {
    return index >= 0 && index < kRingSize ? ring_[static_cast<size_t>(index)] : 0;
}

void LightEngine::SetRingEntry(int index, uint8_t value) {
    if (index >= 0 && index < kRingSize) {
        ring_[static_cast<size_t>(index)] = value;
    }
}

uint8_t LightEngine::LevelEntry(int index) const {
    return index >= 0 && index < kMaxLeds ? levels_[static_cast<size_t>(index)] : 0;
}

void LightEngine::SetLevelEntry(int index, uint8_t value) {
    if (index >= 0 && index < kMaxLeds) {
        levels_[static_cast<size_t>(index)] = value;
    }
}

void LightEngine::FillStaticFrame(LedEffect effect) {
    FillAll(ColourOf(effect), BrightnessLevel(effect.brightness));
}

void LightEngine::FillWheelFrame(LedEffect effect, uint8_t position) {
    FillAll(Wheel(position), BrightnessLevel(effect.brightness));
}

// Needs a position from 0 to 191, since a larger one could make the unsigned subtraction wrap. The
// direction decides whether the start runs down or up as position grows: position 10 starts at 182
// with direction set and at 11 without. LEDs lie 12 steps apart, so the pattern repeats after 16
// LEDs on the wheel and after 8 on the 96-step curve.
void LightEngine::FillWaveFrame(LedEffect effect, uint8_t position) {
    unsigned d = 0;
    if (effect.direction) {
        d = 192u - position;
        if (d == 192) {
            d = 191;
        }
    } else {
        d = position + 1u;
        if (d == 192) {
            d = 0;
        }
    }
    const uint8_t brightness = BrightnessLevel(effect.brightness);
    const int count = GetLedCount();
    if (effect.multiColor) {
        d %= 192;
        for (int i = 0; i < count; ++i) {
            Put(i, Wheel(d), brightness);
            d = (d + 12) % 192;
        }
    } else {
        // The curve has 96 steps; a start from the upper half of the wheel's range wraps into it.
        d %= 96;
        for (int i = 0; i < count; ++i) {
            Put(i, ColourOf(effect), Scale(light_tables::ShortBreathCurve(d), brightness));
            d = (d + 12) % 96;
        }
    }
}

void LightEngine::CustomBreathingStep(LedEffect effect, uint8_t position) {
    const LedColour colour = effect.multiColor ? Wheel(customBreathColour_) : ColourOf(effect);
    FillAll(colour, Scale(light_tables::BreathCurve(position), BrightnessLevel(effect.brightness)));
}

// Flips by the clock, so it has to be called on every player tick and not only when a step is due.
// customBlinkBySettings_ chooses whether the period follows the general settings or the list
// entry.
void LightEngine::CustomBlinkStep(LedEffect effect, uint8_t position) {
    const uint32_t now = Now();
    const unsigned speed = customBlinkBySettings_ ? Settings().speed : effect.speed;
    if (now - customBlinkTick_ >= BlinkPeriodMs(StepTable::General, speed)) {
        customBlinkOn_ = !customBlinkOn_;
        customBlinkTick_ = now;
        // The colour is taken from the player's position at the moment of the flip and held until
        // the next one. RunCustomEffects passes 0 to 127, which gives wheel entries 14 to 141.
        customBlinkColour_ = static_cast<uint8_t>(position + 14 >= 192 ? 0 : position + 14);
    }
    if (customBlinkOn_) {
        FillAll(effect.multiColor ? Wheel(customBlinkColour_) : ColourOf(effect),
                BrightnessLevel(effect.brightness));
    } else {
        ZeroAll();
    }
}

// The list, its count and the index change together under lockA_, so the player cannot pair the
// old index with the new list.
void LightEngine::SetCustomEffects(std::vector<LedEffect> entries) {
    {
        platform::ScopedLock guard(lockA_);
        customEffects_ = std::move(entries);
        customCount_ = static_cast<int>(customEffects_.size());
        customIndex_ = 0;
    }
    InputsChanged();
}

size_t LightEngine::CustomEffectCount() {
    platform::ScopedLock guard(lockA_);
    return customEffects_.size();
}

int LightEngine::CurrentCustomEffect() {
    platform::ScopedLock guard(lockA_);
    return customIndex_;
}

// Plays one tick of the custom list: choose the entry, draw it when enough ticks have passed, then
// move on if its time is over. The entry is copied under lockA_ and drawn after the lock is
// released, so SetCustomEffects can replace the list during a draw without disturbing it.
void LightEngine::RunCustomEffects() {
    // Without this first start mark the tick count would be measured from the initial value, and
    // the first entry could end at once.
    if (!playerStarted_) {
        playerStarted_ = true;
        entryStartTick_ = Now();
    }
    {
        platform::ScopedLock guard(lockA_);
        // A count above the list's size is cut back to the list.
        const int count = std::min(customCount_, static_cast<int>(customEffects_.size()));
        // The index may be stale when the count has shrunk, so it is corrected before it is used
        // as a subscript.
        if (customIndex_ < 0 || customIndex_ >= count) {
            customIndex_ = 0;
        }
        if (count <= 0) {
            LightFrameOff();
            return;
        }
        currentEntry_ = customEffects_[static_cast<size_t>(customIndex_)];
    }
    const LedEffect entry = currentEntry_;
    const unsigned speed = entry.speed;
    ++playerCounter_;
    switch (entry.mode) {
        case 0:  // breathing
            if (playerCounter_ >= StepTicks(StepTable::General, 2, speed)) {
                // playerPosition_ carries over from entry to entry, and the test with >= brings it
                // into the range of the new one: 180 left by a wave becomes 0 here.
                playerPosition_ = playerPosition_ + 1 >= 128 ? 0 : playerPosition_ + 1;
                playerCounter_ = 0;
                CustomBreathingStep(entry, static_cast<uint8_t>(playerPosition_));
            }
            break;
        case 1:  // static
            if (playerCounter_ >= StepTicks(StepTable::General, 3, speed)) {
                playerPosition_ = playerPosition_ + 1 >= 9 ? 0 : playerPosition_ + 1;
                playerCounter_ = 0;
                FillStaticFrame(entry);
            }
            break;
        case 2:  // blink
            // The position moves on every tick here, while the other types move it only when the
            // counter is due; it merely supplies the blink colour.
            playerPosition_ = playerPosition_ + 1 >= 128 ? 0 : playerPosition_ + 1;
            if (playerCounter_ >= StepTicks(StepTable::General, 4, speed)) {
                playerCounter_ = 0;
            }
            CustomBlinkStep(entry, static_cast<uint8_t>(playerPosition_));
            break;
        case 4:  // wave
            if (playerCounter_ >= StepTicks(StepTable::General, 4, speed)) {
                playerPosition_ = playerPosition_ + 1 >= 192 ? 0 : playerPosition_ + 1;
                playerCounter_ = 0;
                FillWaveFrame(entry, static_cast<uint8_t>(playerPosition_));
            }
            break;
        case 5:  // colour cycle
            if (playerCounter_ >= StepTicks(StepTable::FourSpeed, 1, speed)) {
                playerPosition_ = playerPosition_ + 1 >= 192 ? 0 : playerPosition_ + 1;
                playerCounter_ = 0;
                FillWheelFrame(entry, static_cast<uint8_t>(playerPosition_));
            }
            break;
        default:  // a step type we do not know leaves the frame as it is
            break;
    }
    // A step type without a case of its own never resets the counter, so it is restarted here.
    if (playerCounter_ >= 255) {
        playerCounter_ = 0;
    }
    const uint32_t now = Now();
    // Both sides are widened to 64 bits, so the unsigned tick difference meets the entry's time
    // without a sign conversion. The test comes after the drawing, so even an entry with time 0
    // gets one tick.
    if (int64_t(now - entryStartTick_) > int64_t(entry.time)) {
        {
            platform::ScopedLock guard(lockA_);
            // The list may have been replaced since the lock was last held, so the count is taken
            // afresh. A list of one entry wraps to 0 and plays again.
            const int count = std::min(customCount_, static_cast<int>(customEffects_.size()));
            customIndex_ = customIndex_ + 1 >= count ? 0 : customIndex_ + 1;
        }
        entryStartTick_ = now;
    }
}

// Records beyond the LED count are cut off; with a shorter list, the LEDs past its end are not
// drawn by the per-LED steps. The new records and the reset of their counters share one hold of
// lockB_, so ApplyCustomEffects cannot run new records on old counters.
void LightEngine::SetLedEffects(std::vector<LightInfo> records) {
    {
        platform::ScopedLock guard(lockB_);
        const size_t count = static_cast<size_t>(GetLedCount());
        if (records.size() > count) {
            records.resize(count);
        }
        ledEffects_ = std::move(records);
        LedBreathingStep(ledEffects_, true);
        LedColorCycleStep(ledEffects_, true);
        LedBlinkStep(ledEffects_, true);
    }
    InputsChanged();
}

std::vector<LightInfo> LightEngine::LedEffects() {
    platform::ScopedLock guard(lockB_);
    return ledEffects_;
}

// With reset it clears the breathing state of every LED in use, even those without a record, and
// draws nothing. Otherwise it advances and draws the LEDs whose record has setFlag and mode 0.
void LightEngine::LedBreathingStep(const std::vector<LightInfo>& records, bool reset) {
    const size_t leds = static_cast<size_t>(GetLedCount());
    if (reset) {
        for (size_t i = 0; i < leds; ++i) {
            ledSteps_[i].breathPhase = 0;
            ledSteps_[i].breathColour = 0;
        }
        return;
    }
    const size_t count = std::min(records.size(), leds);
    for (size_t i = 0; i < count; ++i) {
        const LightInfo& record = records[i];
        if (!record.setFlag || record.mode != 0) {
            continue;
        }
        LedStep& step = ledSteps_[i];
        const LedColour colour = record.multiColor ? Wheel(step.breathColour) : ColourOf(record);
        // The speed sets the size of the step, not a waiting time. Speed 2 adds 6 a call, so the
        // 22nd call would give 132 and the phase starts again at 0.
        step.breathPhase = static_cast<uint8_t>(step.breathPhase + record.speed + 4);
        if (step.breathPhase >= 128) {
            step.breathPhase = 0;
            if (step.breathColour < 191) {
                ++step.breathColour;
            }
        }
        Put(static_cast<int>(i), colour,
            Scale(light_tables::BreathCurve(step.breathPhase), BrightnessLevel(record.brightness)));
    }
}

// The period is worked out only on reset, which is why a changed speed has to come in through
// SetLedEffects.
void LightEngine::LedBlinkStep(const std::vector<LightInfo>& records, bool reset) {
    const size_t count = std::min(records.size(), static_cast<size_t>(GetLedCount()));
    if (reset) {
        for (size_t i = 0; i < count; ++i) {
            LedStep& step = ledSteps_[i];
            // A tick of 0 lets the first step after a reset flip the LED on at once, provided the
            // clock has already passed one period.
            step.blinkTick = 0;
            step.blinkColour = 0;
            step.blinkOn = 0;
            step.blinkPeriodMs = BlinkPeriodMs(StepTable::PerLed, records[i].speed);
        }
        return;
    }
    const uint32_t now = Now();
    for (size_t i = 0; i < count; ++i) {
        const LightInfo& record = records[i];
        LedStep& step = ledSteps_[i];
        // This runs before the mode is tested, so the timers of LEDs in other modes advance as
        // well. The colour goes 0, 14 and so on to 182, then back to 0.
        if (now - step.blinkTick >= step.blinkPeriodMs) {
            step.blinkOn = !step.blinkOn;
            step.blinkTick = now;
            step.blinkColour =
                static_cast<uint8_t>(step.blinkColour + 14 > 191 ? 0 : step.blinkColour + 14);
        }
        if (record.mode != 2) {
            continue;
        }
        if (!step.blinkOn) {
            Zero(static_cast<int>(i));
        } else {
            Put(static_cast<int>(i), record.multiColor ? Wheel(step.blinkColour) : ColourOf(record),
                BrightnessLevel(record.brightness));
        }
    }
}

// Records without setFlag are passed over even on reset, so their counters keep their old values.
// With cycleSteps 3 the colour moves on every third call, and the LED is drawn on every call.
void LightEngine::LedColorCycleStep(const std::vector<LightInfo>& records, bool reset) {
    const size_t count = std::min(records.size(), static_cast<size_t>(GetLedCount()));
    for (size_t i = 0; i < count; ++i) {
        const LightInfo& record = records[i];
        if (!record.setFlag) {
            continue;
        }
        LedStep& step = ledSteps_[i];
        if (reset) {
            step.cycleCounter = 0;
            step.cycleColour = 0;
            step.cycleSteps = StepTicks(StepTable::PerLed, 2, record.speed);
            continue;
        }
        if (record.mode != 3) {
            continue;
        }
        ++step.cycleCounter;
        if (step.cycleCounter >= step.cycleSteps) {
            step.cycleCounter = 0;
            step.cycleColour = static_cast<uint8_t>(step.cycleColour + 1 > 191 ? 0 : step.cycleColour + 1);
        }
        Put(static_cast<int>(i), Wheel(step.cycleColour), BrightnessLevel(record.brightness));
    }
}

// Static LEDs need no counters and are simply drawn again each time. Only the mode decides here;
// setFlag is not consulted.
void LightEngine::ApplyStaticLedEffects(const std::vector<LightInfo>& records) {
    const size_t count = std::min(records.size(), static_cast<size_t>(GetLedCount()));
    for (size_t i = 0; i < count; ++i) {
        if (records[i].mode == 1) {
            Put(static_cast<int>(i), ColourOf(records[i]), BrightnessLevel(records[i].brightness));
        }
    }
}

void LightEngine::ApplyOffLedEffects(const std::vector<LightInfo>& records) {
    const size_t count = std::min(records.size(), static_cast<size_t>(GetLedCount()));
    for (size_t i = 0; i < count; ++i) {
        if (records[i].mode == 4) {
            Zero(static_cast<int>(i));
        }
    }
}

// Each pass draws only the LEDs whose record has its own mode, 0 to 4, so no LED is drawn twice
// and the order of the passes does not change the picture. lockB_ is held throughout, so one frame
// comes from one set of records.
void LightEngine::ApplyCustomEffects() {
    platform::ScopedLock guard(lockB_);
    LedBreathingStep(ledEffects_, false);
    ApplyStaticLedEffects(ledEffects_);
    LedColorCycleStep(ledEffects_, false);
    LedBlinkStep(ledEffects_, false);
    ApplyOffLedEffects(ledEffects_);
}

// Only sets an atomic flag and leaves the work to the next MouseRandomFadeFrame, because the
// levels and fade states are plain bytes that this call should not write while a frame is drawn.
void LightEngine::RequestRandomFadeRestart() {
    if (Settings().mode == kRandomFadeMode) {
        fadeRestartAsked_.store(true);
    }
}

void LightEngine::RestartRandomFade() {
    const int count = GetLedCount();
    for (int i = 0; i < count; ++i) {
        StartLedFadeIfRandom(i, kFadeRising);
    }
}

void LightEngine::StartLedFadeIfRandom(int index, uint8_t state) {
    if (Settings().mode == kRandomFadeMode) {
        StartLedFade(index, state);
    }
}

// Gives the LED full level and a random wheel colour, drawn with the bound 192 to match the
// wheel's entries. The colour is chosen once per fade, so it stays the same while the level falls.
void LightEngine::StartLedFade(int index, uint8_t state) {
    if (index < 0 || index >= kMaxLeds) {
        return;
    }
    const size_t i = static_cast<size_t>(index);
    fadeStates_[i] = state;
    levels_[i] = 255;
    ledColourIndexes_[i] = static_cast<uint8_t>(platform::GetRandom().Next(192));
}

uint8_t LightEngine::FadeState(int index) const {
    return index >= 0 && index < kMaxLeds ? fadeStates_[static_cast<size_t>(index)] : 0;
}

uint8_t LightEngine::LedColourIndex(int index) const {
    return index >= 0 && index < kMaxLeds ? ledColourIndexes_[static_cast<size_t>(index)] : 0;
}

void LightEngine::SetLedColourIndex(int index, uint8_t value) {
    if (index >= 0 && index < kMaxLeds) {
        ledColourIndexes_[static_cast<size_t>(index)] = value;
    }
}
