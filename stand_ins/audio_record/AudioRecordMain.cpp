// The audio-capture companion of the configurator's music lighting. It opens a hidden window
// that the configurator finds by class and title (the application name followed by
// "AudioRecord" and "AUDIORECORD"), captures what the desktop plays (or, without a sound
// server, plays a quiet test signal to itself) and about 30 times a second sends the
// configurator's main window a spectrum frame (copy-data 1, 500 values) and a level frame
// (copy-data 2, 6 values); AudioAnalysis.h says what they hold.
//
// It answers the configurator's registered command message: 2 stops the capture, 4 stops the
// frames, 5 closes the companion; 6, 7 and 8 set the red, green and blue of the level colour
// (lParam 0 to 255). Copy-data 10 (the selected style's red, green and blue level, 32-bit each,
// in a block of 40 bytes) sets the style levels; a shorter block is ignored.
//
// Usage: audio_record [--test-signal] [--record FILE] [--target TITLE]
//   --test-signal  never asks the sound server; plays the test signal
//   --record FILE  appends one line per message received: "command W L" or
//                  "copydata D N HEX" (the block's bytes in hexadecimal)
//   --target TITLE the title of the configurator's main window (default: the application name)
// It prints "source: ..." and then "ready" when its window can be found.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "stand_ins/audio_record/AudioAnalysis.h"
#include "stand_ins/audio_record/SoundSource.h"

using namespace platform::ui;

namespace {

constexpr const wchar_t* kApplicationName = L"BRENVO Gaming Mouse Driver";
constexpr const wchar_t* kCommandMessageName = L"{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";
constexpr int kFramesPerSecond = 30;
constexpr UINT_PTR kFrameTimer = 1;
// A configurator that does not take a frame in this time is passed over for that frame.
constexpr UINT kFrameSendBoundMs = 500;
// While the configurator is not there, it is looked for once a second.
constexpr int kLookupEveryFrames = kFramesPerSecond;

constexpr uintptr_t kCopyDataSpectrum = 1;
constexpr uintptr_t kCopyDataLevels = 2;
constexpr uintptr_t kCopyDataStyle = 10;
constexpr size_t kStyleBlockBytes = 40;

enum Command : WPARAM {
    kStopCapture = 2,
    kStopFrames = 4,
    kQuit = 5,
    kRed = 6,
    kGreen = 7,
    kBlue = 8,
};

struct Options {
    bool testSignal = false;
    std::string recordPath;
    std::wstring target = kApplicationName;
};

class AudioRecordWnd : public CWindowWnd {
public:
    AudioRecordWnd(Options options, std::unique_ptr<audio_record::SoundSource> source)
        : options_(std::move(options)), source_(std::move(source)),
          commandMessage_(RegisterWindowMessage(kCommandMessageName)) {}

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COPYDATA && lParam != 0) {
            OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
            return 1;
        }
        if (commandMessage_ != 0 && msg == commandMessage_) {
            OnCommand(wParam, lParam);
            return 1;
        }
        if (msg == WM_TIMER && wParam == kFrameTimer) {
            SendFrames();
            return 0;
        }
        if (msg == WM_DESTROY) {
            PostQuitMessage(0);
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

    void Start() { platform::ui::SetTimer(m_hWnd, kFrameTimer, 1000 / kFramesPerSecond); }

protected:
    std::wstring GetWindowClassName() const override {
        return std::wstring(kApplicationName) + L"AudioRecord";
    }

private:
    void Record(const std::string& line) {
        if (options_.recordPath.empty()) {
            return;
        }
        if (FILE* file = std::fopen(options_.recordPath.c_str(), "a")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }

    void OnCopyData(const COPYDATASTRUCT& data) {
        const auto* bytes = static_cast<const uint8_t*>(data.lpData);
        const size_t length = bytes ? data.cbData : 0;
        std::string hex;
        for (size_t i = 0; i < length; ++i) {
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
            hex += pair;
        }
        Record("copydata " + std::to_string(data.dwData) + " " + std::to_string(length) + " " + hex);
        if (data.dwData != kCopyDataStyle || length < kStyleBlockBytes) {
            return;
        }
        for (int channel = 0; channel < 3; ++channel) {
            int32_t level = 0;
            std::memcpy(&level, bytes + 4 * channel, sizeof(level));
            settings_.styleLevels[channel] = level;
        }
    }

    void OnCommand(WPARAM command, LPARAM value) {
        Record("command " + std::to_string(command) + " " + std::to_string(value));
        switch (command) {
        case kStopCapture:
            source_.reset();
            break;
        case kStopFrames:
            sending_ = false;
            platform::ui::KillTimer(m_hWnd, kFrameTimer);
            break;
        case kQuit:
            // Answered first: the window goes once the configurator has its reply.
            platform::ui::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
            break;
        case kRed:
        case kGreen:
        case kBlue:
            settings_.colour[command - kRed] = static_cast<int>(value);
            break;
        default:
            break;
        }
    }

    void SendFrames() {
        if (!sending_ || !source_) {
            return;
        }
        const audio_record::Frames frames = analyser_.Analyse(source_->Latest(), settings_);
        if (!configurator_) {
            if (framesSinceLookup_++ % kLookupEveryFrames != 0) {
                return;
            }
            configurator_ = FindWindow(L"MainWnd", options_.target.c_str());
            if (!configurator_) {
                return;
            }
        }
        const bool spectrumTaken = Send(kCopyDataSpectrum, frames.spectrum.data(), sizeof(frames.spectrum));
        const bool levelsTaken = spectrumTaken && Send(kCopyDataLevels, frames.levels.data(), sizeof(frames.levels));
        if (!levelsTaken) {
            // Gone, or too busy: found again (or not) at the next lookup.
            configurator_ = nullptr;
            framesSinceLookup_ = 1;
        }
    }

    bool Send(uintptr_t kind, const void* bytes, size_t length) {
        COPYDATASTRUCT data;
        data.dwData = kind;
        data.cbData = static_cast<DWORD>(length);
        data.lpData = bytes;
        uintptr_t result = 0;
        return SendMessageTimeout(configurator_, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                                  reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, kFrameSendBoundMs,
                                  &result) != 0;
    }

    Options options_;
    std::unique_ptr<audio_record::SoundSource> source_;
    audio_record::SpectrumAnalyser analyser_;
    audio_record::ColourSettings settings_;
    UINT commandMessage_ = 0;
    HWND configurator_ = nullptr;
    int framesSinceLookup_ = 0;
    bool sending_ = true;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--test-signal") {
            options.testSignal = true;
        } else if (arg == "--record" && i + 1 < argc) {
            options.recordPath = argv[++i];
        } else if (arg == "--target" && i + 1 < argc) {
            options.target = platform::WideFromUtf8(argv[++i]);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: audio_record [--test-signal] [--record FILE] [--target TITLE]\n");
        return 2;
    }
    std::unique_ptr<audio_record::SoundSource> source;
    if (!options.testSignal) {
        std::string whyNot;
        source = audio_record::OpenMonitorCapture(whyNot);
        if (!source) {
            std::fprintf(stderr, "audio_record: no sound server (%s); playing the test signal\n",
                         whyNot.c_str());
        }
    }
    if (!source) {
        source = audio_record::MakeTestSignal(kFramesPerSecond);
    }
    std::printf("source: %s\n", source->Name().c_str());

    AudioRecordWnd window(options, std::move(source));
    const std::wstring title = std::wstring(kApplicationName) + L"AUDIORECORD";
    if (!window.Create(nullptr, title, WS_POPUP, 0)) {
        std::fprintf(stderr, "audio_record: no window\n");
        return 3;
    }
    window.Start();
    std::printf("ready\n");
    std::fflush(stdout);
    return MessageQueue::Instance().Run();
}
