/*
 * Moves the audio light styles between a JSON document and plain structs, and reduces spectrum
 * frames to band means. Reading clamps what it finds, so the writer and the block builder work on
 * small in-range numbers. The reducer keeps state between frames: BeginFrame has to run first,
 * because it computes the changes that both folds read and clears the output they share. Both
 * folds write from output place 0, so the first ten keyboard values last only until FoldMouse
 * runs.
 */
#include "ondrel/shell/AudioStyles.h"

#include <algorithm>
#include <cstdlib>

#include "ondrel/device_model/TextConversions.h"
#include "platform/base/JsonText.h"

namespace {

constexpr const char* kStyleMember = "AudioLightInfo";
constexpr const char kComponentLetters[3] = {'R', 'G', 'B'};

// An integer member clamped into [low, high]; missing or not an integer reads as 0.
uint8_t ClampedMember(const Json::Value& info, const std::string& key, int low, int high) {
    if (!info.isMember(key)) {
        return 0;
    }
    // Read at 64 bits and clamped before narrowing: a level of 256 becomes 9, where cutting it to
    // eight bits first would give 0.
    const int64_t value = platform::JsonIntegerOf<int64_t>(info[key]).value_or(0);
    return static_cast<uint8_t>(std::clamp<int64_t>(value, low, high));
}

std::string NameKey(int style) {
    // Names count from 1 but levels from 0, so style 0 owns "nStyleName1" and "nStyleR0".
    return "nStyleName" + std::to_string(style + 1);
}

std::string LevelKey(int style, int component) {
    return std::string("nStyle") + kComponentLetters[component] + std::to_string(style);
}

}  // namespace

AudioStyleSet ReadAudioStyleSetFrom(const Json::Value& device) {
    AudioStyleSet set;
    if (!device.isObject() || !device.isMember(kStyleMember) || !device[kStyleMember].isObject()) {
        return set;
    }
    const Json::Value& info = device[kStyleMember];
    set.selected = ClampedMember(info, "nAudioStyle", 0, kAudioStyleCount - 1);
    for (int style = 0; style < kAudioStyleCount; ++style) {
        const std::string key = NameKey(style);
        if (info.isMember(key) && info[key].isString()) {
            set.names[style] = Utf8ToUi(info[key].asString());
        }
        for (int component = 0; component < 3; ++component) {
            set.levels[style][component] =
                ClampedMember(info, LevelKey(style, component), 0, kAudioStyleLevelMax);
        }
    }
    return set;
}

void WriteAudioStyleSetTo(const AudioStyleSet& set, Json::Value& device) {
    Json::Value info(Json::objectValue);
    info["nAudioStyle"] = static_cast<int>(set.selected);
    for (int style = 0; style < kAudioStyleCount; ++style) {
        info[NameKey(style)] = WideToUtf8(set.names[style]);
        for (int component = 0; component < 3; ++component) {
            info[LevelKey(style, component)] = static_cast<int>(set.levels[style][component]);
        }
    }
    // A value of another type cannot take a string key, so it is replaced; an object keeps its
    // other members.
    if (!device.isObject()) {
        device = Json::Value(Json::objectValue);
    }
    device[kStyleMember] = info;
}

bool IsAudioStyleDocument(const Json::Value& file) {
    return file.isObject() && file.isMember("Device") && file["Device"].isObject() &&
           file["Device"].isMember(kStyleMember) && file["Device"][kStyleMember].isObject();
}

AudioStyleBlock MakeAudioStyleBlock(const AudioStyleSet& set) {
    const int style = std::min<int>(set.selected, kAudioStyleCount - 1);
    AudioStyleBlock block;
    block.red = set.levels[style][0];
    block.green = set.levels[style][1] == 0 ? 1 : set.levels[style][1];
    block.blue = set.levels[style][2];
    return block;
}

void BandMean(std::vector<int32_t> values, int32_t& mean) {
    if (values.empty()) {
        return;
    }
    // With a mean of 8 and the values 4, 8, 12 and 16, the total is 48 and the new mean 12.
    uint32_t total = static_cast<uint32_t>(mean);
    for (int32_t value : values) {
        total += static_cast<uint32_t>(value);
    }
    mean = static_cast<int32_t>(total / static_cast<uint32_t>(values.size()));
}

void AudioSpectrumReducer::BeginFrame(const Spectrum& spectrum) {
    ++keyboardCounter_;
    ++mouseCounter_;
    for (int i = 0; i < kSpectrumCount; ++i) {
        // Widened before subtracting, since two 32-bit values can lie further apart than 32 signed
        // bits hold.
        const int64_t difference = static_cast<int64_t>(spectrum[i]) - previous_[i];
        // A change wider than 31 bits keeps its low 32 bits, as 32-bit arithmetic gives it.
        changes_[i] = static_cast<int32_t>(static_cast<uint32_t>(std::llabs(difference)));
    }
    // Replaced only after the loop has used it. The first frame is compared with zeros.
    previous_ = spectrum;
    output_.fill(0);
}

template <size_t N>
void AudioSpectrumReducer::Fold(std::array<int32_t, N>& means) {
    for (size_t band = 0; band < N; ++band) {
        // Band 2 reads changes 10 to 13 and skips 14.
        const auto first = changes_.begin() + static_cast<std::ptrdiff_t>(band * kBandWidth);
        BandMean(std::vector<int32_t>(first, first + kBandTaken), means[band]);
        output_[band] = means[band];
    }
}

bool AudioSpectrumReducer::FoldKeyboard() {
    Fold(keyboardMeans_);
    // BeginFrame moves the counter, not this call. The means are folded even when the answer is
    // false, and a second call in one frame would fold the same changes again.
    if (keyboardCounter_ < kFramesPerCall) {
        return false;
    }
    keyboardCounter_ = 0;
    return true;
}

bool AudioSpectrumReducer::FoldMouse() {
    Fold(mouseMeans_);
    if (mouseCounter_ < kFramesPerCall) {
        return false;
    }
    mouseCounter_ = 0;
    return true;
}

AudioSpectrumReducer::Spectrum AudioSpectrumReducer::OutputShiftedByOne() const {
    Spectrum shifted{};
    // The last place keeps its initial 0.
    std::copy(output_.begin() + 1, output_.end(), shifted.begin());
    return shifted;
}
