#pragma once
// The music-reactive light styles and the reduction of the audio companion's spectrum frames.
//
// "AudioFile.json" holds {"Device": {"AudioLightInfo": {...}}}; the main window keeps the
// "Device" member as its audio-style document. Its "AudioLightInfo" holds the selected style
// ("nAudioStyle", 0 to 3), the four names ("nStyleName1" to "nStyleName4") and a red, green and
// blue level 0 to 9 per style ("nStyleR0", "nStyleG0", "nStyleB0" ... "nStyleB3").
//
// Everything here is plain data and arithmetic: no window, no file. UI thread only (the main
// window calls it from its message handling).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

constexpr int kAudioStyleCount = 4;
constexpr int kAudioStyleLevelMax = 9;

// The four styles in memory, passed by value. Style 0 first; each level triple is red, green,
// blue.
struct AudioStyleSet {
    uint8_t selected = 0;
    std::array<std::wstring, kAudioStyleCount> names;
    std::array<std::array<uint8_t, 3>, kAudioStyleCount> levels{};

    bool operator==(const AudioStyleSet&) const = default;
};

// The set the document holds: zero (selected 0, empty names, levels 0) for a null document or
// a null "AudioLightInfo"; a member that is missing or of another type reads as 0 or empty.
// Levels outside 0 to 9 and a selected style outside 0 to 3 are clamped into their range, so a
// hand-edited file never names a style or a level the window cannot show.
AudioStyleSet ReadAudioStyleSetFrom(const Json::Value& device);

// Replaces the document's "AudioLightInfo" with the 17 members of the set (names as UTF-8).
void WriteAudioStyleSetTo(const AudioStyleSet& set, Json::Value& device);

// Whether a parsed "AudioFile.json" has the shape we read: an object whose "Device" is an
// object whose "AudioLightInfo" is an object.
bool IsAudioStyleDocument(const Json::Value& file);

// The block the companion gets by copy-data 10: the selected style's red, green and blue level
// as 32-bit integers, then 28 zero bytes. A green level of 0 goes as 1; a selected style outside
// 0 to 3 sends the nearest style.
struct AudioStyleBlock {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    uint8_t reserved[28] = {};
};
static_assert(sizeof(AudioStyleBlock) == 40);
AudioStyleBlock MakeAudioStyleBlock(const AudioStyleSet& set);

// Folds a band into its running mean: mean = (mean + sum of values) / count, in unsigned 32-bit
// arithmetic (a total past 32 bits wraps). The previous mean is not cleared: each frame's mean
// carries a share of the last one (a quarter with four values). An empty band leaves the mean
// as it was.
void BandMean(std::vector<int32_t> values, int32_t& mean);

// The spectrum frames reduced to band means, with the frame counters that pace the pages.
// One per main window (there is one per process), never reset.
class AudioSpectrumReducer {
public:
    static constexpr int kSpectrumCount = 500;
    static constexpr int kKeyboardBands = 25;
    static constexpr int kMouseBands = 10;
    static constexpr int kBandWidth = 5;   // spectrum values per band
    static constexpr int kBandTaken = 4;   // of which the first four are folded in
    static constexpr int kFramesPerCall = 3;

    using Spectrum = std::array<int32_t, kSpectrumCount>;

    // Step 1 and 2 of a frame: both counters move on, and the frame's change against the last
    // frame (absolute differences) replaces the kept frame.
    void BeginFrame(const Spectrum& spectrum);
    // One present keyboard interface: the 25 keyboard means take this frame's changes and
    // become output values 0 to 24. True when the keyboard page is due (the counter is above
    // 2); the counter is then cleared.
    bool FoldKeyboard();
    // One present mouse interface: the same with the ten mouse means into output 0 to 9.
    bool FoldMouse();

    // The frame's output: 500 values, 0 where no band wrote.
    const Spectrum& Output() const { return output_; }
    // The output moved down by one place (values 1 to 499, then 0), as the mouse page takes it.
    Spectrum OutputShiftedByOne() const;

    const std::array<int32_t, kKeyboardBands>& KeyboardMeans() const { return keyboardMeans_; }
    const std::array<int32_t, kMouseBands>& MouseMeans() const { return mouseMeans_; }

private:
    template <size_t N>
    void Fold(std::array<int32_t, N>& means);

    Spectrum previous_{};
    Spectrum changes_{};
    Spectrum output_{};
    std::array<int32_t, kKeyboardBands> keyboardMeans_{};
    std::array<int32_t, kMouseBands> mouseMeans_{};
    int keyboardCounter_ = 0;
    int mouseCounter_ = 0;
};
