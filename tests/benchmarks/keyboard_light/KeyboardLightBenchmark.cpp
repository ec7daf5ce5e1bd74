// Cost of one frame of every keyboard light mode over the keyboard's 170 LEDs. The light thread
// runs at most one frame per millisecond tick; the goal is under 20 us a frame.
//
// Ambient modes run as they are. The key-reactive modes get a key press and a release every
// eight frames (their cost is in the loop), so their ripples and fades stay busy; the music
// styles get fresh band values before every frame, as the companion's data would bring them.

#include <benchmark/benchmark.h>

#include "ondrel/device_model/LightEngine.h"
#include "ondrel/keyboard_headset/KeyboardLightEffects.h"

namespace {

// The page's side of the custom colour groups, with nothing behind it.
class QuietHost final : public IKeyboardLightHost {
public:
    int WriteCustomKeyColours() override { return 0; }
    std::vector<CustomLightColor> GetCustomLightColors(int, int count) override {
        return std::vector<CustomLightColor>(static_cast<size_t>(count), CustomLightColor{});
    }
    void SetCustomLightColors(std::vector<CustomLightColor>, int) override {}
    int GetCustomLightGroup() override { return 0; }
    void StoreCustomLightGroup(int) override {}
    void SaveProfile() override {}
    void SetCustomModeSel(int) override {}
    int GetCustomModeSel() override { return -1; }
    bool ReadKeyColors(int, std::array<uint8_t, kColourBlockBytes>&) override { return false; }
};

struct Keyboard {
    Keyboard(int mode, int multiColor, int style) {
        engine.SetLedCount(KeyboardLightEffects::kLedCount);
        LightInfo info{};
        info.mode = static_cast<uint8_t>(mode);
        info.brightness = 3;
        info.speed = 2;
        info.direction = 1;
        info.multiColor = static_cast<uint8_t>(multiColor);
        info.red = 200;
        info.green = 90;
        info.blue = 30;
        engine.SetSettings(info);
        AudioLightInfo audio{};
        audio.audioMode = static_cast<uint8_t>(style);
        audio.bkBlue = 40;
        audio.fgRed = 220;
        audio.multiColor = static_cast<uint8_t>(multiColor);
        effects.SetAudioLightInfo(audio);
        KeyboardLightEffects::LedMap keys;
        keys.fill(KeyboardLightEffects::kNoPosition);
        for (int led = 0; led < 132; ++led) {
            keys[static_cast<size_t>(led)] = static_cast<uint8_t>(led);
        }
        effects.SetLedMaps(keys, keys);
        const int32_t levels[6] = {200, 90, 30, 0, 0, 0};
        effects.SetAudioLevels(levels, 6);
        effects.StartMode(mode, KeyboardLightEffects::SettingsSource::Profile);
    }

    LightEngine engine;
    QuietHost host;
    KeyboardLightEffects effects{engine, host};
};

void BM_AmbientFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    Keyboard keyboard(mode, static_cast<int>(state.range(1)), 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(keyboard.effects.RunFrame(mode));
    }
}
BENCHMARK(BM_AmbientFrame)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 10, 11, 12, 15, 17, 18, 20, 21, 22, 23, 24, 26, 27, 28, 30},
                   {0, 1}});

void BM_KeyReactiveFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    Keyboard keyboard(mode, static_cast<int>(state.range(1)), 0);
    int frame = 0;
    for (auto _ : state) {
        if (frame % 8 == 0) {
            const int key = (frame / 8 * 37) % 132;
            keyboard.effects.OnKeyEvent(key, KeyboardLightEffects::kPress);
            keyboard.effects.OnKeyEvent((key + 95) % 132, KeyboardLightEffects::kRelease);
        }
        ++frame;
        benchmark::DoNotOptimize(keyboard.effects.RunFrame(mode));
    }
}
BENCHMARK(BM_KeyReactiveFrame)->ArgsProduct({{7, 8, 9, 13, 14, 16, 25}, {0, 1}});

void BM_MusicFrame(benchmark::State& state) {
    Keyboard keyboard(29, static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
    int32_t bands[KeyboardLightEffects::kBandCount];
    int frame = 0;
    for (auto _ : state) {
        for (int k = 0; k < KeyboardLightEffects::kBandCount; ++k) {
            bands[k] = (frame * 131 + k * 577) % 2600;
        }
        ++frame;
        keyboard.effects.SetMusicBands(bands, KeyboardLightEffects::kBandCount);
        if (frame % 8 == 0) {
            keyboard.effects.OnKeyEventRipple(51, KeyboardLightEffects::kPress);  // a beat
        }
        benchmark::DoNotOptimize(keyboard.effects.RunFrame(29));
    }
}
BENCHMARK(BM_MusicFrame)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}});

// One key event on its own (the splash touches the most state).
void BM_KeyEvent(benchmark::State& state) {
    Keyboard keyboard(25, 1, 0);
    int n = 0;
    for (auto _ : state) {
        keyboard.effects.OnKeyEvent(
            n % 132, n % 2 == 0 ? KeyboardLightEffects::kPress : KeyboardLightEffects::kRelease);
        ++n;
    }
}
BENCHMARK(BM_KeyEvent);

}  // namespace
