#pragma once
// The PC-side light engine of one device page: the LED frame, the light settings it is computed
// from, the step state of the built-in modes, the custom effect list player and the per-LED
// effects. It owns no thread and no control: the device's light thread calls the frames, the UI
// thread reads the frame to show it. Time comes from platform::GetClock() and random colours
// from platform::GetRandom(), so tests compute frames on a virtual clock with a fixed source.
//
// Threads: the frame entries are atomic words (a reader may see a frame half written, never a
// torn entry); the frame never moves (it has room for kMaxLeds from the start). The settings are
// copied under their own lock. The custom effect list is guarded by lock A and the per-LED
// records by lock B; they are never held together and never while a frame is computed from a
// copied entry. Step state belongs to the light thread (the per-LED reset runs under lock B).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/device_model/LightTables.h"
#include "platform/base/RecursiveLock.h"

class LightEngine {
public:
    static constexpr int kMaxLeds = 170;
    static constexpr int kRingSize = 23;
    static constexpr int kMouseColumns = 7;
    static constexpr int kMouseColumnLeds = 3;

    // Entry word of the LED frame: red | green << 8 | blue << 16 | level << 24.
    static constexpr uint32_t PackEntry(uint8_t red, uint8_t green, uint8_t blue, uint8_t level) {
        return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(level) << 24;
    }
    // A component shown at a level.
    static constexpr uint8_t Scale(uint8_t component, uint8_t level) {
        return static_cast<uint8_t>((unsigned(component) * level) >> 8);
    }
    static uint8_t StepWrap(bool up, uint8_t limit, uint8_t current, uint8_t step);

    LightEngine();
    LightEngine(const LightEngine&) = delete;
    LightEngine& operator=(const LightEngine&) = delete;

    // LED count (at most kMaxLeds; more is cut to it). Always clears every frame entry and, under
    // lock B, every per-LED record (resized to the count).
    void SetLedCount(int count);
    int GetLedCount() const { return ledCount_.load(std::memory_order_relaxed); }
    // The frame word of an LED; 0 outside the LED count. Setting outside it does nothing.
    uint32_t GetLedColor(int index) const;
    void SetLedColor(int index, uint32_t entry);

    void SetSettings(const LightInfo& info);
    LightInfo Settings() const;

    // Built-in frames; each fills every LED of the frame and returns the LED count.
    int LightFrameBreathing();
    int LightFrameBreathingPresets();
    int LightFrameStatic();
    int LightFrameColorCycle();
    int LightFrameBlink();
    int LightFrameBlinkPresets();
    int LightFrameOff();
    // The mouse's patterns over its seven LED columns: wave, ring, random fade.
    int MouseWaveFrame();
    int MouseRingFrame();
    int MouseRandomFadeFrame();

    // One fade step of LED i's entry of the level table (i below kMaxLeds).
    void DecayLedLevel(int index, int mode);
    // Level-table entries 0-8 become 255 where the ring entry is set.
    void ApplyRingLevels();
    // Every LED below the LED count (and inside the ring) whose ring entry is set gets level 255
    // in the level table; the mouse pad's and headset's form.
    void ApplyRingLevelsToLeds();
    // The ring chases of the mouse pad and the headset, one frame each; ringStep counts the
    // frames between two ring rotations (the page's own counter). Pairs: LEDs {1,14}, {2,13} ...
    // {7,8} share one level of the table (entries 0-6), the first 8 ring entries rotate; pair
    // members outside the frame are left alone. Every LED: LED i shows level entry i, the whole
    // ring rotates. Both return the LED count.
    int ChasePairsFrame(uint8_t& ringStep);
    int ChaseEveryLedFrame(uint8_t& ringStep);
    void StepRing(bool right);
    // Rotates the first n ring entries (n at most 23; fewer than 2 does nothing).
    void RotateLedRing(int count, bool right);
    void ClearLightBuffers();
    uint8_t RingEntry(int index) const;
    void SetRingEntry(int index, uint8_t value);
    uint8_t LevelEntry(int index) const;
    void SetLevelEntry(int index, uint8_t value);

    // Frames of one custom list entry (also used by the keyboard and headset players).
    void FillStaticFrame(LedEffect effect);
    void FillWheelFrame(LedEffect effect, uint8_t position);
    void FillWaveFrame(LedEffect effect, uint8_t position);
    void CustomBreathingStep(LedEffect effect, uint8_t position);
    void CustomBlinkStep(LedEffect effect, uint8_t position);

    // The custom effect list (lock A): the entries replace the list, the index starts at 0.
    void SetCustomEffects(std::vector<LedEffect> entries);
    size_t CustomEffectCount();
    int CurrentCustomEffect();
    // One call of the list player.
    void RunCustomEffects();
    // Off (the mouse's and pad's form): the list's blink step toggles at the pace of its own
    // entry's speed. On (the headset's form): at the pace of the page's light speed.
    void SetCustomBlinkPacedBySettings(bool on) { customBlinkBySettings_ = on; }

    // Per-LED records (lock B): at most one per LED; extra records are dropped. Loading resets
    // the per-LED step state once.
    void SetLedEffects(std::vector<LightInfo> records);
    std::vector<LightInfo> LedEffects();
    void LedBreathingStep(const std::vector<LightInfo>& records, bool reset);
    void LedBlinkStep(const std::vector<LightInfo>& records, bool reset);
    void LedColorCycleStep(const std::vector<LightInfo>& records, bool reset);
    void ApplyStaticLedEffects(const std::vector<LightInfo>& records);
    void ApplyOffLedEffects(const std::vector<LightInfo>& records);
    // All per-LED effects in their order, under lock B, without reset.
    void ApplyCustomEffects();

    // The mouse's random fade. A restart asked from another thread (an input report) is only
    // marked here and done by the next random-fade frame, so the fade state stays the light
    // thread's; nothing is marked outside light mode 6.
    void RequestRandomFadeRestart();
    void RestartRandomFade();
    void StartLedFadeIfRandom(int index, uint8_t state);
    void StartLedFade(int index, uint8_t state);
    uint8_t FadeState(int index) const;

    uint8_t Position() const { return position_; }
    void SetPosition(uint8_t position) { position_ = position; }
    uint8_t ColourIndex() const { return colourIndex_; }
    void SetColourIndex(uint8_t index) { colourIndex_ = index; }
    // A third step counter, which only the keyboard's music frames step.
    uint8_t Step3() const { return step3_; }
    void SetStep3(uint8_t step) { step3_ = step; }
    // Per-LED wheel indexes of the fading effects (0 to 255: a look-up takes them modulo the
    // wheel). LEDs outside kMaxLeds read 0 and are not written.
    uint8_t LedColourIndex(int index) const;
    void SetLedColourIndex(int index, uint8_t value);

    platform::RecursiveLock& LockA() { return lockA_; }
    platform::RecursiveLock& LockB() { return lockB_; }

    // Called (on the calling thread) after the settings, the LED count or the effect lists
    // change: what a frame is computed from. Set once, before any thread uses the engine.
    void SetInputsChangedListener(std::function<void()> listener) {
        inputsChanged_ = std::move(listener);
    }

    // Moves on whenever an entry of the frame changes (or the frame is cleared), from any
    // thread: a reader that saw the same number before has nothing new to show.
    uint64_t FrameGeneration() const { return frameGeneration_.load(std::memory_order_acquire); }

private:
    // Stores an entry of the frame (index checked by the caller), moving the generation on when
    // it changes.
    void StoreEntry(int index, uint32_t entry);
    void Put(int index, LedColour colour, uint8_t level);
    void FillAll(LedColour colour, uint8_t level);
    void Zero(int index);
    void ZeroAll();
    uint32_t Now() const;
    // The LEDs of a mouse column that the device has (-1 for none).
    int ColumnLed(int column, int slot) const;

    std::array<std::atomic<uint32_t>, kMaxLeds> frame_;
    std::atomic<int> ledCount_{0};
    std::atomic<uint64_t> frameGeneration_{0};
    std::function<void()> inputsChanged_;
    void InputsChanged() {
        if (inputsChanged_) {
            inputsChanged_();
        }
    }

    mutable std::mutex settingsLock_;
    LightInfo settings_{};

    // Step state of the built-in modes.
    uint8_t position_ = 0;
    uint8_t colourIndex_ = 0;
    uint8_t step3_ = 0;
    uint8_t blinkOn_ = 0;
    uint32_t blinkTick_ = 0;
    std::array<uint8_t, kMaxLeds> levels_{};
    std::array<uint8_t, kMaxLeds> ledColourIndexes_{};
    std::array<uint8_t, kMaxLeds> fadeStates_{};
    std::array<uint8_t, kRingSize> ring_{};
    std::atomic<bool> fadeRestartAsked_{false};

    // Custom list (lock A) and its player.
    platform::RecursiveLock lockA_;
    std::vector<LedEffect> customEffects_;
    int customIndex_ = 0;
    int customCount_ = 0;
    bool playerStarted_ = false;
    int playerPosition_ = 0;
    int playerCounter_ = 0;
    uint32_t entryStartTick_ = 0;
    LedEffect currentEntry_{};
    uint8_t customBlinkOn_ = 0;
    uint32_t customBlinkTick_ = 0;
    uint8_t customBlinkColour_ = 0;
    uint8_t customBreathColour_ = 0;
    bool customBlinkBySettings_ = false;

    // Per-LED records (lock B) and their step state.
    platform::RecursiveLock lockB_;
    std::vector<LightInfo> ledEffects_;
    struct LedStep {
        uint8_t breathPhase = 0;
        uint8_t breathColour = 0;
        uint32_t blinkPeriodMs = 0;
        uint32_t blinkTick = 0;
        uint8_t blinkOn = 0;
        uint8_t blinkColour = 0;
        uint8_t cycleSteps = 0;
        uint8_t cycleCounter = 0;
        uint8_t cycleColour = 0;
    };
    std::array<LedStep, kMaxLeds> ledSteps_{};
};
