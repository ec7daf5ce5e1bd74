#pragma once
// Where the companion's sound comes from: what the desktop plays, captured from the default
// output's monitor through the sound server (PulseAudio, or PipeWire's PulseAudio service), or a
// quiet test signal where no sound server is reachable.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audio_record {

class SoundSource {
public:
    virtual ~SoundSource() = default;
    // The latest window of sound (mono, -1 to 1, oldest first), one call per frame.
    virtual std::vector<float> Latest() = 0;
    virtual std::string Name() const = 0;
};

// Captures the default sink's monitor on a thread of its own. Null when no sound server
// answers.
std::unique_ptr<SoundSource> OpenMonitorCapture(std::string& whyNot);

// A few bars of music made up of a kick on every beat, a tone that sweeps up and down and a
// soft hiss on the off-beats, at a modest level: the frames change from one to the next as with
// real music. Each call moves it on by one frame (framesPerSecond calls make a second).
std::unique_ptr<SoundSource> MakeTestSignal(int framesPerSecond);

}  // namespace audio_record
