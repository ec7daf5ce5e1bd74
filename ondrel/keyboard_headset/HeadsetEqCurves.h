#pragma once
// The headset's twelve built-in equaliser curves: ten band levels each, band 1 first, in the
// units the audio library's "EQ_Slider1" to "EQ_Slider10" take.

#include <array>
#include <cstddef>

namespace headset_eq {

constexpr int kBandCount = 10;
constexpr int kPresetCount = 12;
constexpr int kCustomPreset = 13;

// The curve of preset 1 to 12; any other number gives preset 1's.
const std::array<int, kBandCount>& PresetCurve(int preset);

}  // namespace headset_eq
