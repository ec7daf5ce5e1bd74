#include "stand_ins/audio_record/AudioAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio_record {

namespace {

constexpr int kBins = kWindowSamples / 2 + 1;
// A full-scale sine under the Hann window peaks at about a quarter of the window length.
constexpr double kFullScale = kWindowSamples / 4.0;
constexpr double kFloorDb = -80.0;
constexpr double kValuePerDb = 2000.0 / 80.0;
// Ranges of the loudness values, in FFT bins: up to about 260 Hz, up to about 2 kHz, the rest.
constexpr int kLowLast = 6;
constexpr int kMiddleLast = 46;
// Loudness runs from 0 at 60 dB below full scale to 1 at full scale.
constexpr double kLoudnessRangeDb = 60.0;

double ToDb(double magnitude) {
    return magnitude > 0 ? 20.0 * std::log10(magnitude / kFullScale) : kFloorDb;
}

// The loudness 0 to 1 of the strongest bin of a range.
double Loudness(const std::vector<double>& magnitudes, int first, int last) {
    double peak = 0;
    for (int bin = first; bin <= last && bin < static_cast<int>(magnitudes.size()); ++bin) {
        peak = std::max(peak, magnitudes[bin]);
    }
    return std::clamp((ToDb(peak) + kLoudnessRangeDb) / kLoudnessRangeDb, 0.0, 1.0);
}

}  // namespace

struct SpectrumAnalyser::Plan {
    double* input = nullptr;
    fftw_complex* output = nullptr;
    fftw_plan plan = nullptr;
};

SpectrumAnalyser::SpectrumAnalyser() : plan_(new Plan) {
    plan_->input = fftw_alloc_real(kWindowSamples);
    plan_->output = fftw_alloc_complex(kBins);
    plan_->plan = fftw_plan_dft_r2c_1d(kWindowSamples, plan_->input, plan_->output, FFTW_ESTIMATE);
    for (int i = 0; i < kWindowSamples; ++i) {
        hann_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (kWindowSamples - 1)));
    }
}

SpectrumAnalyser::~SpectrumAnalyser() {
    fftw_destroy_plan(plan_->plan);
    fftw_free(plan_->output);
    fftw_free(plan_->input);
    delete plan_;
}

Frames SpectrumAnalyser::Analyse(const std::vector<float>& samples, const ColourSettings& settings) {
    const size_t offset = samples.size() > kWindowSamples ? samples.size() - kWindowSamples : 0;
    for (int i = 0; i < kWindowSamples; ++i) {
        const size_t at = offset + static_cast<size_t>(i);
        const float sample = at < samples.size() ? std::clamp(samples[at], -1.0f, 1.0f) : 0.0f;
        plan_->input[i] = sample * hann_[i];
    }
    fftw_execute(plan_->plan);

    std::vector<double> magnitudes(kBins);
    for (int bin = 0; bin < kBins; ++bin) {
        magnitudes[bin] = std::hypot(plan_->output[bin][0], plan_->output[bin][1]);
    }
    Frames frames;
    for (int i = 0; i < kSpectrumValues; ++i) {
        const double db = std::max(ToDb(magnitudes[i + 1]), kFloorDb);
        frames.spectrum[i] = static_cast<int32_t>(std::lround((db - kFloorDb) * kValuePerDb));
    }
    const double loudness[3] = {Loudness(magnitudes, 1, kLowLast),
                                Loudness(magnitudes, kLowLast + 1, kMiddleLast),
                                Loudness(magnitudes, kMiddleLast + 1, kBins - 1)};
    for (int channel = 0; channel < 3; ++channel) {
        const double gain = std::clamp(loudness[channel] * settings.styleLevels[channel] / 5.0, 0.0, 1.0);
        frames.levels[channel] =
            static_cast<int32_t>(std::lround(std::clamp(settings.colour[channel], 0, 255) * gain));
        frames.levels[3 + channel] = static_cast<int32_t>(std::lround(loudness[channel] * 255));
    }
    return frames;
}

}  // namespace audio_record
