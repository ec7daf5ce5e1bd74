#pragma once
// The log between an update run and the dialog. The run's worker thread never touches the
// dialog: it queues its coloured lines here and posts a message without a payload to the
// dialog's window handle, and the UI thread takes the lines when it handles that message. A
// window that is gone is an unknown handle, so a late post is dropped and the lines are freed
// with this object, which both sides share.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/ui/UiTypes.h"

namespace tovelin {

// Log colours as the log's callers name them (COLORREF values, red in the low byte).
enum LogColour : uint32_t {
    kLogBlack = 0x000000,
    kLogRed = 0x0000FF,
    kLogOrange = 0x1E8CFF,
    kLogGreen = 0x78FF28,
};

// The theme colour (0xAARRGGBB) a log colour is drawn in on the dark theme: black is the text
// colour, red, orange and green are the error, warning and success colours.
uint32_t LogDisplayColour(uint32_t logColour);

// Posted to the dialog: lines are waiting; the run has ended (wParam: its outcome).
constexpr platform::ui::UINT kLogLinesReadyMessage = platform::ui::WM_APP + 1;
constexpr platform::ui::UINT kRunEndedMessage = platform::ui::WM_APP + 2;

struct LogLine {
    std::wstring text;
    uint32_t colour = kLogBlack;  // a LogColour
};

class UpdateLog {
public:
    explicit UpdateLog(platform::ui::HWND window);
    UpdateLog(const UpdateLog&) = delete;
    UpdateLog& operator=(const UpdateLog&) = delete;

    // Any thread.
    void Append(std::wstring text, uint32_t colour);
    // The run's last step: posts kRunEndedMessage with the outcome.
    void PostRunEnded(int outcome);
    // UI thread: the lines queued so far, in order.
    std::vector<LogLine> TakeLines();

    // Set by the dialog when it is to close: the run's waits end early (the write is never
    // cut short; only the waits after it are).
    platform::Event& CloseRequested() { return closeRequested_; }

private:
    const platform::ui::HWND window_;
    std::mutex lock_;
    std::deque<LogLine> lines_;
    platform::Event closeRequested_{platform::Event::Reset::Manual};
};

}  // namespace tovelin
