#pragma once
// Synchronised lighting: one common effect (breathing, static, blink, colour cycle, off) stepped
// at the common speed and written into every LED of every device that takes part: a device
// whose command channel is open and whose light-sync flag is set. It sends nothing itself: the
// devices' frames go out through their own light-frame output (the entry's timer 1000), and a
// device's own light thread stands still while its flag is set.
//
// The thread runs for the life of the main window. While no device takes part it looks once a
// second; otherwise it counts ticks of 2 ms or more on the clock in force and steps the effect
// when the count reaches the sync step table's value for the effect and speed.
//
// Threads: the lighting thread runs the turns and steps; SetSettings is called on the UI thread;
// the device lists come from the manager under its lock, and devices are never destroyed while
// the thread runs (the window stops it first).

#include <cstdint>
#include <mutex>

#include "platform/base/Event.h"
#include "platform/base/WorkerThread.h"

class CDeviceManager;

// The common effect: eight bytes, in this order.
struct SyncLightSettings {
    uint8_t effectType = 0;  // 0 breathing, 1 static, 2 blink, 3 colour cycle, 4 off
    uint8_t brightness = 0;  // index 0-4
    uint8_t speed = 0;       // 0-4
    uint8_t direction = 0;   // breathing: non-zero up
    uint8_t multicolour = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};
static_assert(sizeof(SyncLightSettings) == 8);

class CSyncLightThread {
public:
    static constexpr int kStopBoundMs = 1000;
    static constexpr uint32_t kIdleWaitMs = 1000;
    static constexpr uint32_t kTurnWaitMs = 1;

    explicit CSyncLightThread(const CDeviceManager& manager);
    ~CSyncLightThread();  // stops the thread
    CSyncLightThread(const CSyncLightThread&) = delete;
    CSyncLightThread& operator=(const CSyncLightThread&) = delete;

    bool Start();
    bool Stop(int boundMs = kStopBoundMs);

    // Any thread; the thread reads a copy at each turn.
    void SetSettings(const SyncLightSettings& settings);
    SyncLightSettings Settings() const;

    // One turn without its wait: the wait before the next turn in ms (1 while a device takes
    // part, 1000 otherwise). Callable on one thread while the worker is not running (tests).
    uint32_t RunTurn();

    // One step of each effect, ending in SetSyncColor.
    void StepBreathing(const SyncLightSettings& s);
    void StepStatic(const SyncLightSettings& s);
    void StepBlink(const SyncLightSettings& s);
    void StepColorCycle(const SyncLightSettings& s);
    void StepOff();
    // Every LED of every taking-part device gets red | green << 8 | blue << 16 | level << 24.
    void SetSyncColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t level);

private:
    void Body(platform::Event& stop);
    bool AnyDeviceTakesPart() const;

    const CDeviceManager& manager_;
    mutable std::mutex settingsLock_;
    SyncLightSettings settings_;  // guarded by settingsLock_
    platform::WorkerThread worker_{"sync light"};

    // Step state, carried across pauses and effect changes.
    uint8_t breathPosition_ = 0;
    uint8_t breathColour_ = 0;
    bool blinkOn_ = false;
    uint32_t blinkTick_ = 0;
    uint8_t blinkColour_ = 0;
    uint8_t cyclePosition_ = 0;
    // Tick counting.
    uint32_t tickCount_ = 0;
    uint32_t lastTick_ = 0;
    bool haveLastTick_ = false;
};
