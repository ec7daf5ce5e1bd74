#pragma once
// The analysis of the audio companion: one window of sound in, the configurator's two frames
// out. A spectrum frame is 500 values, the magnitudes of the FFT bins 1 to 500 of a 1024-sample
// Hann window (about 43 Hz apart at 44.1 kHz) on a decibel scale: 0 for silence (80 dB below a
// full-scale sine or quieter), 2000 for a full-scale sine. A level frame is six values: the
// colour of the level mode (red, green, blue 0 to 255) and the loudness of the low, middle and
// high range (0 to 255).
//
// The colour follows the sound: each channel is the colour the configurator set (commands 6, 7
// and 8) scaled by the loudness of its range (red the lows, green the middle, blue the highs)
// times the selected style's level of that channel (0 to 9, from the style block), so a style
// with a level of 0 keeps its channel dark and one of 9 brings it to full at moderate loudness.

#include <array>
#include <cstdint>
#include <vector>

namespace audio_record {

constexpr int kSampleRate = 44100;
constexpr int kWindowSamples = 1024;
constexpr int kSpectrumValues = 500;
constexpr int kLevelValues = 6;

struct Frames {
    std::array<int32_t, kSpectrumValues> spectrum{};
    std::array<int32_t, kLevelValues> levels{};
};

// The colour set by the configurator and the style levels of its last style block.
struct ColourSettings {
    std::array<int, 3> colour{255, 255, 255};
    std::array<int, 3> styleLevels{9, 9, 9};
};

class SpectrumAnalyser {
public:
    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // samples: the last kWindowSamples samples, -1 to 1; fewer are padded with silence.
    Frames Analyse(const std::vector<float>& samples, const ColourSettings& settings);

private:
    struct Plan;
    Plan* plan_;
    std::array<float, kWindowSamples> hann_{};
};

}  // namespace audio_record
