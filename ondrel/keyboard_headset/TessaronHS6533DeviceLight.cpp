// The headset's lights: its light thread's turn, its wave and the two ring chases, and the
// frame output, which shows the frame on the page's LED buttons and sends it to the headset as
// twelve LED output reports.
#include <vector>

#include "ondrel/keyboard_headset/HeadsetLightReport.h"
#include "ondrel/keyboard_headset/TessaronHS6533Device.h"
#include "platform/base/DebugOutput.h"

namespace {

uint32_t Entry(LedColour colour, unsigned level) {
    return LightEngine::PackEntry(colour.red, colour.green, colour.blue, static_cast<uint8_t>(level));
}

}  // namespace

void CTessaronHS6533Device::LightThreadTurn(platform::Event& stop) {
    const PadSettingsRecord settings = GetSettings();
    // Modes 0-4 and 6-8 are frames on the usual step row; 5 and every other mode play the
    // custom effect list; the per-LED effects go over every frame.
    PadLightTurn(stop, settings[1], settings[3]);
}

int CTessaronHS6533Device::LightFrameSpecial1() {
    const LightInfo info = light_.Settings();
    const bool direction = info.direction != 0;
    const uint8_t level = light_tables::BrightnessLevel(info.brightness);
    const int count = light_.GetLedCount();
    if (info.multiColor) {
        light_.SetPosition(LightEngine::StepWrap(direction, 192, light_.Position(), 1));
        unsigned c = (light_.Position() + 1u) % 192u;
        for (int i = 0; i < count; ++i) {
            light_.SetLedColor(i, Entry(light_tables::Wheel(c), level));
            c = (c + 16) % 192;
        }
    } else {
        light_.SetPosition(LightEngine::StepWrap(direction, 96, light_.Position(), 3));
        unsigned k = light_.Position() % 96u;
        for (int i = 0; i < count; ++i) {
            light_.SetLedColor(i, Entry({info.red, info.green, info.blue},
                                        (level * light_tables::ShortBreathCurve(k)) >> 8));
            k = (k + 10) % 96;
        }
    }
    return count;
}

int CTessaronHS6533Device::LightFrameSpecial2() { return light_.ChasePairsFrame(m_RingStep); }

int CTessaronHS6533Device::LightFrameSpecial3() { return light_.ChaseEveryLedFrame(m_RingStep); }

void CTessaronHS6533Device::OutputLightFrame() {
    if (!IsLightOutputOn()) {
        return;
    }
    ShowFrameOnButtons(ledButtons_);
    std::vector<uint32_t> frame(static_cast<size_t>(light_.GetLedCount()));
    for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = light_.GetLedColor(static_cast<int>(i));
    }
    const auto handle = commandChannel_.WiredEndpoint().Handle();
    if (!handle) {
        return;
    }
    // A report the headset does not take is simply followed by the next frame's.
    for (const headset_light::Report& report : headset_light::BuildFrameReports(frame)) {
        (void)handle->SetOutputReport(report);
    }
}
