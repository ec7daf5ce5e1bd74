/*
 * Passes log lines from a worker to the window's thread through a locked queue, with posted
 * messages as the wake-up.
 */
#include "tovelin/UpdateLog.h"

#include "platform/ui/WindowApi.h"

namespace tovelin {

uint32_t LogDisplayColour(uint32_t logColour) {
    switch (logColour) {
        case kLogRed:
            return 0xFFFF5A5F;
        case kLogOrange:
            return 0xFFFFB020;
        case kLogGreen:
            return 0xFF3DDC84;
        default:
            return 0xFFE7E9EE;
    }
}

UpdateLog::UpdateLog(platform::ui::HWND window) : window_(window) {}

void UpdateLog::Append(std::wstring text, uint32_t colour) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back({std::move(text), colour});
    }
    // Posted after the line is queued, so its handler can find it. One TakeLines may empty the
    // queue for several posts, so a later handler can get no lines.
    platform::ui::PostMessage(window_, kLogLinesReadyMessage, 0, 0);
}

void UpdateLog::PostRunEnded(int outcome) {
    platform::ui::PostMessage(window_, kRunEndedMessage, static_cast<platform::ui::WPARAM>(outcome),
                              0);
}

std::vector<LogLine> UpdateLog::TakeLines() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<LogLine> lines(std::make_move_iterator(lines_.begin()),
                               std::make_move_iterator(lines_.end()));
    // The moved-from entries must go, or the next call would return them again.
    lines_.clear();
    return lines;
}

}  // namespace tovelin
