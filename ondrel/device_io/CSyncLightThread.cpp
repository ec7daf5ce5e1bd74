/*
 * A worker thread repeats one turn, and each turn's result is the wait before the next. A turn
 * counts clock ticks while some device takes part and, once the count reaches the table's value,
 * runs one step of the chosen effect. The step moves its own position, works out a colour and
 * level, and hands them to SetSyncColor, which writes them to the devices. Settings cross threads
 * as a copy under the lock; the step state has no lock, so turns must run on one thread at a time.
 */
#include "ondrel/device_io/CSyncLightThread.h"

#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_model/LightTables.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/device_model/WrapStep.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"

namespace {

constexpr uint32_t kTickMs = 2;
constexpr uint32_t kBlinkUnitMs = 200;
constexpr uint8_t kBreathSteps = 128;
constexpr uint8_t kWheelSteps = 192;
constexpr uint8_t kBreathColourStep = 16;
constexpr uint8_t kBlinkColourStep = 14;

bool TakesPart(CTessaronUSBDevice* device) {
    return device->CommandChannel().IsOpen() && device->CommandChannel().IsLightSync();
}

uint32_t Now() { return platform::GetClock().GetTickCount(); }

}  // namespace

CSyncLightThread::CSyncLightThread(const CDeviceManager& manager) : manager_(manager) {}

// Stopped here, while the members still exist, because the worker's body captures this and uses
// the lock and the step state.
CSyncLightThread::~CSyncLightThread() { Stop(kStopBoundMs); }

bool CSyncLightThread::Start() {
    return worker_.Start([this](platform::Event& stop) { Body(stop); });
}

bool CSyncLightThread::Stop(int boundMs) { return worker_.Stop(boundMs); }

void CSyncLightThread::SetSettings(const SyncLightSettings& settings) {
    std::lock_guard<std::mutex> guard(settingsLock_);
    settings_ = settings;
}

SyncLightSettings CSyncLightThread::Settings() const {
    std::lock_guard<std::mutex> guard(settingsLock_);
    return settings_;
}

void CSyncLightThread::Body(platform::Event& stop) {
    uint32_t waitMs = kTurnWaitMs;
    for (;;) {
        // The wait is both the pause between turns and the look at the stop event, so a stop
        // during the one-second idle wait is taken at once.
        if (platform::WaitForAnyEvent({&stop}, static_cast<int>(waitMs)) == 0) {
            platform::DebugOutput("同步灯光线程设定退出\n");
            return;
        }
        waitMs = RunTurn();
    }
}

bool CSyncLightThread::AnyDeviceTakesPart() const {
    for (CTessaronUSBDevice* device : manager_.SyncLightDevices()) {
        if (TakesPart(device)) {
            return true;
        }
    }
    return false;
}

uint32_t CSyncLightThread::RunTurn() {
    // The first turn only seeds the clock, so the time before the thread began isn't counted as a
    // tick.
    if (!haveLastTick_) {
        lastTick_ = Now();
        haveLastTick_ = true;
    }
    if (!AnyDeviceTakesPart()) {
        return kIdleWaitMs;
    }
    const uint32_t now = Now();
    // At most one tick is counted per turn, however late it comes: after a 5000 ms pause the count
    // rises by 1, so effects resume without a burst. The unsigned difference stays right when the
    // clock wraps (0xFFFFFFFF to 1 gives 2).
    if (now - lastTick_ >= kTickMs) {
        lastTick_ = now;
        ++tickCount_;
    }
    // One copy serves the whole turn, so effect, speed and colour belong together even if the
    // settings change meanwhile.
    const SyncLightSettings s = Settings();
    // At or above, not equal: a change to a faster speed can put the limit below the present
    // count.
    if (tickCount_ >= light_tables::StepTicks(light_tables::StepTable::Sync, s.effectType, s.speed)) {
        tickCount_ = 0;
        switch (s.effectType) {
        case 0:
            StepBreathing(s);
            break;
        case 1:
            StepStatic(s);
            break;
        case 2:
            StepBlink(s);
            break;
        case 3:
            StepColorCycle(s);
            break;
        case 4:
            StepOff();
            break;
        default:
            break;  // an unknown effect leaves the frames as they are
        }
    }
    return kTurnWaitMs;
}

void CSyncLightThread::StepBreathing(const SyncLightSettings& s) {
    breathPosition_ = WrapStep(s.direction, kBreathSteps, breathPosition_, 1);
    LedColour colour{s.red, s.green, s.blue};
    if (s.multicolour) {
        // Each step landing on 0 or 1 moves the wheel by 16, so a pass through both moves it by
        // 32.
        if (breathPosition_ == 0 || breathPosition_ == 1) {
            breathColour_ = WrapStep(1, kWheelSteps, breathColour_, kBreathColourStep);
        }
        colour = light_tables::Wheel(breathColour_);
    }
    // Scales brightness by the curve in 256ths: 200 and 128 give 25600 >> 8 = 100.
    const unsigned level = (static_cast<unsigned>(light_tables::BrightnessLevel(s.brightness)) *
                            light_tables::BreathCurve(breathPosition_)) >>
                           8;
    SetSyncColor(colour.red, colour.green, colour.blue, static_cast<uint8_t>(level));
}

void CSyncLightThread::StepStatic(const SyncLightSettings& s) {
    // Written again at every step, so new settings and devices that join later get the colour
    // without a separate signal.
    SetSyncColor(s.red, s.green, s.blue, light_tables::BrightnessLevel(s.brightness));
}

void CSyncLightThread::StepBlink(const SyncLightSettings& s) {
    const uint32_t now = Now();
    // Length of one lit or dark phase, timed on the clock and not by counting steps; a table value
    // of 3 gives 600 ms.
    const uint32_t period =
        light_tables::StepTicks(light_tables::StepTable::Sync, 0, s.speed) * kBlinkUnitMs;
    if (now - blinkTick_ >= period) {
        blinkOn_ = !blinkOn_;
        blinkTick_ = now;
        // Moves on at dark toggles too, so from the initial state the lit colours are 14, 42, 70
        // and so on to 182; the next toggle reaches 196 and returns to 0.
        blinkColour_ = static_cast<uint8_t>(blinkColour_ + kBlinkColourStep);
        if (blinkColour_ >= kWheelSteps) {
            blinkColour_ = 0;
        }
    }
    if (!blinkOn_) {
        SetSyncColor(0, 0, 0, 0);
        return;
    }
    const LedColour colour =
        s.multicolour ? light_tables::Wheel(blinkColour_) : LedColour{s.red, s.green, s.blue};
    SetSyncColor(colour.red, colour.green, colour.blue, light_tables::BrightnessLevel(s.brightness));
}

void CSyncLightThread::StepColorCycle(const SyncLightSettings& s) {
    // Always upwards, whatever the direction flag says.
    cyclePosition_ = WrapStep(1, kWheelSteps, cyclePosition_, 1);
    const LedColour colour = light_tables::Wheel(cyclePosition_);
    SetSyncColor(colour.red, colour.green, colour.blue, light_tables::BrightnessLevel(s.brightness));
}

void CSyncLightThread::StepOff() { SetSyncColor(0, 0, 0, 0); }

void CSyncLightThread::SetSyncColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t level) {
    // Widened before shifting, since a level of 128 or more would reach the sign bit of an int.
    // Bytes 0x11, 0x22, 0x33 and level 0x44 give 0x44332211.
    const uint32_t word = static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
                          static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(level) << 24;
    // A device whose channel closed takes no more colours, even with its flag still set.
    for (CTessaronUSBDevice* device : manager_.SyncLightDevices()) {
        if (!TakesPart(device)) {
            continue;
        }
        const int leds = device->GetLedCount();
        for (int led = 0; led < leds; ++led) {
            device->SetLedColor(led, word);
        }
    }
}
