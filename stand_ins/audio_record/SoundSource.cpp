#include "stand_ins/audio_record/SoundSource.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <numbers>

#include "stand_ins/audio_record/AudioAnalysis.h"

namespace audio_record {

namespace {

// One read from the server: a sixtieth of a second, so a frame always finds fresh sound.
constexpr int kReadSamples = kSampleRate / 60;

class MonitorCapture final : public SoundSource {
public:
    explicit MonitorCapture(pa_simple* stream) : stream_(stream), ring_(kWindowSamples, 0.0f) {
        thread_ = std::thread([this] { Run(); });
    }

    ~MonitorCapture() override {
        stop_ = true;
        thread_.join();  // a read returns within one block of sound
        pa_simple_free(stream_);
    }

    std::vector<float> Latest() override {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<float> window(kWindowSamples);
        for (int i = 0; i < kWindowSamples; ++i) {
            window[i] = ring_[(next_ + static_cast<size_t>(i)) % kWindowSamples];
        }
        return window;
    }

    std::string Name() const override { return "the default output's monitor"; }

private:
    void Run() {
        std::vector<float> block(kReadSamples);
        while (!stop_) {
            int error = 0;
            if (pa_simple_read(stream_, block.data(), block.size() * sizeof(float), &error) < 0) {
                std::fprintf(stderr, "audio_record: capture: %s\n", pa_strerror(error));
                return;
            }
            std::lock_guard<std::mutex> hold(lock_);
            for (float sample : block) {
                ring_[next_] = sample;
                next_ = (next_ + 1) % kWindowSamples;
            }
        }
    }

    pa_simple* stream_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<float> ring_;  // guarded by lock_
    size_t next_ = 0;          // guarded by lock_
    std::thread thread_;
};

class TestSignal final : public SoundSource {
public:
    explicit TestSignal(int framesPerSecond) : step_(kSampleRate / std::max(framesPerSecond, 1)) {}

    std::vector<float> Latest() override {
        position_ += static_cast<uint64_t>(step_);
        std::vector<float> window(kWindowSamples);
        const uint64_t first = position_ > kWindowSamples ? position_ - kWindowSamples : 0;
        for (int i = 0; i < kWindowSamples; ++i) {
            window[i] = Sample(first + static_cast<uint64_t>(i));
        }
        return window;
    }

    std::string Name() const override { return "the test signal"; }

private:
    static float Sample(uint64_t n) {
        constexpr double kBeat = 0.5;  // seconds: 120 beats a minute
        const double t = static_cast<double>(n) / kSampleRate;
        const double inBeat = std::fmod(t, kBeat);
        const double kick = 0.35 * std::exp(-inBeat * 14.0) * std::sin(2 * std::numbers::pi * 55.0 * inBeat);
        // The tone sweeps from 220 Hz to 1760 Hz and back over eight seconds.
        const double sweep = std::fmod(t, 8.0) < 4.0 ? std::fmod(t, 4.0) / 4.0 : 1.0 - std::fmod(t, 4.0) / 4.0;
        const double frequency = 220.0 * std::pow(8.0, sweep);
        const double tone = 0.12 * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * t * 0.75)) *
                            std::sin(2 * std::numbers::pi * frequency * t);
        // Hiss on the off-beats from a fixed pseudo-random sequence.
        const double offBeat = std::fmod(t + kBeat / 2, kBeat);
        uint64_t x = n * 6364136223846793005ULL + 1442695040888963407ULL;
        x ^= x >> 33;
        const double noise = static_cast<double>(x & 0xFFFF) / 32768.0 - 1.0;
        const double hiss = 0.06 * std::exp(-offBeat * 30.0) * noise;
        return static_cast<float>(kick + tone + hiss);
    }

    int step_;
    uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<SoundSource> OpenMonitorCapture(std::string& whyNot) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = kSampleRate;
    spec.channels = 1;
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(kReadSamples * sizeof(float));
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Music lighting", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                                      "desktop sound", &spec, nullptr, &attributes, &error);
    if (!stream) {
        whyNot = pa_strerror(error);
        return nullptr;
    }
    return std::make_unique<MonitorCapture>(stream);
}

std::unique_ptr<SoundSource> MakeTestSignal(int framesPerSecond) {
    return std::make_unique<TestSignal>(framesPerSecond);
}

}  // namespace audio_record
