// The headset card's mixer through alsa-lib. The card is found by the USB ids the kernel's USB
// audio driver publishes for it; its "Mic" element carries the capture level and switch (the
// microphone) and, on headsets that loop the microphone back, the playback level and switch
// (monitoring). The mixer is opened for each change, so an unplugged card is simply not found.
#include <alsa/asoundlib.h>

#include <cmath>
#include <fstream>
#include <string>

#include "stand_ins/osconflib/HeadsetMixer.h"

namespace osconflib {
namespace {

constexpr const char* kHeadsetUsbId = "0c76:1630";
constexpr const char* kMicElement = "Mic";

// The card number of the headset, or -1.
int FindHeadsetCard() {
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        std::ifstream id("/proc/asound/card" + std::to_string(card) + "/usbid");
        std::string text;
        if (id && std::getline(id, text) && text == kHeadsetUsbId) {
            return card;
        }
    }
    return -1;
}

class AlsaHeadsetMixer final : public IHeadsetMixer {
public:
    explicit AlsaHeadsetMixer(int card) : device_("hw:" + std::to_string(card)) {}

    bool SetMicLevel(float level) override {
        return WithMic([level](snd_mixer_elem_t* mic) {
            long low = 0, high = 0;
            if (!snd_mixer_selem_has_capture_volume(mic) ||
                snd_mixer_selem_get_capture_volume_range(mic, &low, &high) != 0) {
                return false;
            }
            return snd_mixer_selem_set_capture_volume_all(mic, Scaled(level, low, high)) == 0;
        });
    }
    bool SetMicMuted(bool muted) override {
        return WithMic([muted](snd_mixer_elem_t* mic) {
            return snd_mixer_selem_has_capture_switch(mic) &&
                   snd_mixer_selem_set_capture_switch_all(mic, muted ? 0 : 1) == 0;
        });
    }
    bool SetMonitorLevel(float level) override {
        return WithMic([level](snd_mixer_elem_t* mic) {
            long low = 0, high = 0;
            if (!snd_mixer_selem_has_playback_volume(mic) ||
                snd_mixer_selem_get_playback_volume_range(mic, &low, &high) != 0) {
                return false;
            }
            return snd_mixer_selem_set_playback_volume_all(mic, Scaled(level, low, high)) == 0;
        });
    }
    bool SetMonitorMuted(bool muted) override {
        return WithMic([muted](snd_mixer_elem_t* mic) {
            return snd_mixer_selem_has_playback_switch(mic) &&
                   snd_mixer_selem_set_playback_switch_all(mic, muted ? 0 : 1) == 0;
        });
    }

private:
    static long Scaled(float level, long low, long high) {
        const float clamped = std::isfinite(level) ? std::fmin(std::fmax(level, 0.0f), 1.0f) : 0.0f;
        return low + std::lround(static_cast<double>(high - low) * clamped);
    }

    template <typename Change>
    bool WithMic(Change change) {
        snd_mixer_t* mixer = nullptr;
        if (snd_mixer_open(&mixer, 0) != 0) {
            return false;
        }
        bool done = false;
        if (snd_mixer_attach(mixer, device_.c_str()) == 0 &&
            snd_mixer_selem_register(mixer, nullptr, nullptr) == 0 && snd_mixer_load(mixer) == 0) {
            snd_mixer_selem_id_t* id = nullptr;
            snd_mixer_selem_id_alloca(&id);
            snd_mixer_selem_id_set_index(id, 0);
            snd_mixer_selem_id_set_name(id, kMicElement);
            if (snd_mixer_elem_t* mic = snd_mixer_find_selem(mixer, id)) {
                done = change(mic);
            }
        }
        snd_mixer_close(mixer);
        return done;
    }

    std::string device_;
};

}  // namespace

std::unique_ptr<IHeadsetMixer> OpenHeadsetCardMixer() {
    const int card = FindHeadsetCard();
    if (card < 0) {
        return nullptr;
    }
    return std::make_unique<AlsaHeadsetMixer>(card);
}

}  // namespace osconflib
