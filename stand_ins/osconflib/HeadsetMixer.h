#pragma once
// The mixer controls of the headset's USB audio card that the library drives: the microphone's
// capture level and switch, and the monitoring (the microphone heard in the headset) level and
// switch. Levels are 0.0 to 1.0 of the control's range. Each call returns true when the card
// took it.

#include <memory>

namespace osconflib {

class IHeadsetMixer {
public:
    virtual ~IHeadsetMixer() = default;
    virtual bool SetMicLevel(float level) = 0;
    virtual bool SetMicMuted(bool muted) = 0;
    virtual bool SetMonitorLevel(float level) = 0;
    virtual bool SetMonitorMuted(bool muted) = 0;
};

// The mixer of the first ALSA card of the headset (USB 0C76:1630); null when there is none.
std::unique_ptr<IHeadsetMixer> OpenHeadsetCardMixer();

}  // namespace osconflib
