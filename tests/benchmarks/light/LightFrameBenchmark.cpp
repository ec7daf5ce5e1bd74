// Cost of one light frame of each mode for the largest frame a page has (170 LEDs). The light
// thread may compute one every millisecond, so a frame must stay far below that: the goal is
// under 20 us, which keeps a 10 ms light period under 0.2 % of a core.

#include <benchmark/benchmark.h>

#include <vector>

#include "ondrel/device_model/LightEngine.h"

namespace {

constexpr int kLeds = LightEngine::kMaxLeds;

LightEngine& Engine(uint8_t mode, uint8_t multiColor) {
    static LightEngine engine;
    engine.SetLedCount(kLeds);
    LightInfo info{};
    info.mode = mode;
    info.brightness = 3;
    info.speed = 2;
    info.direction = 1;
    info.multiColor = multiColor;
    info.red = 200;
    info.green = 90;
    info.blue = 30;
    engine.SetSettings(info);
    return engine;
}

template <int (LightEngine::*Frame)()>
void BM_Frame(benchmark::State& state) {
    LightEngine& engine = Engine(static_cast<uint8_t>(state.range(0)), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize((engine.*Frame)());
    }
}

BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::LightFrameBreathing)->Arg(2);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::LightFrameBreathingPresets)->Arg(7);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::LightFrameStatic)->Arg(3);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::LightFrameColorCycle)->Arg(1);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::LightFrameBlink)->Arg(4);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::LightFrameBlinkPresets)->Arg(8);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::LightFrameOff)->Arg(10);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::MouseWaveFrame)->Arg(0);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::MouseRingFrame)->Arg(5);
BENCHMARK_TEMPLATE(BM_Frame, &LightEngine::MouseRandomFadeFrame)->Arg(6);

LedEffect Entry(uint8_t mode) {
    LedEffect e{};
    e.mode = mode;
    e.brightness = 4;
    e.speed = 4;
    e.multiColor = 1;
    e.time = 1000;
    return e;
}

// One list-player call at top speed: a full frame of the entry's type on every call.
void BM_CustomListEntry(benchmark::State& state) {
    LightEngine& engine = Engine(20, 1);
    engine.SetCustomEffects({Entry(static_cast<uint8_t>(state.range(0)))});
    for (auto _ : state) {
        engine.RunCustomEffects();
    }
}
BENCHMARK(BM_CustomListEntry)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(5);

// Every per-LED effect over 170 records (a fifth of each mode), as the pad's light thread does
// on every turn.
void BM_PerLedEffects(benchmark::State& state) {
    LightEngine& engine = Engine(3, 1);
    std::vector<LightInfo> records(kLeds);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].mode = static_cast<uint8_t>(i % 5);
        records[i].brightness = 4;
        records[i].speed = 2;
        records[i].multiColor = static_cast<uint8_t>(i % 2);
        records[i].setFlag = 1;
    }
    engine.SetLedEffects(records);
    for (auto _ : state) {
        engine.ApplyCustomEffects();
    }
}
BENCHMARK(BM_PerLedEffects);

}  // namespace
