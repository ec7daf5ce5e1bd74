/*
 * Routes message boxes to a replaceable host and implements the scripted host used when none is
 * set. MessageBox asks GetMessageBoxHost for the host and forwards to its Show, which logs the box
 * and then takes a queued answer or derives one from the box type. One mutex guards both the log
 * and the answers.
 */
#include "platform/ui/ScriptedMessageBoxHost.h"

#include <atomic>

namespace platform::ui {

namespace {

std::atomic<IMessageBoxHost*> g_host{nullptr};

ScriptedMessageBoxHost& DefaultHost() {
    static ScriptedMessageBoxHost host;
    return host;
}

int UnscriptedAnswer(UINT type) {
    // The low four bits hold the button set; icon and default-button bits lie above them. MB_YESNO
    // with a question icon is 0x24, which masks to 4 and answers IDNO, since that box has no
    // Cancel button.
    switch (type & 0x0F) {
        case MB_OK:
            return static_cast<int>(IDOK);
        case MB_YESNO:
            return IDNO;
        default:
            return static_cast<int>(IDCANCEL);
    }
}

}  // namespace

IMessageBoxHost& GetMessageBoxHost() {
    IMessageBoxHost* host = g_host.load();
    return host ? *host : DefaultHost();
}

IMessageBoxHost* SetMessageBoxHost(IMessageBoxHost* host) {
    return g_host.exchange(host);
}

int MessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT type) {
    return GetMessageBoxHost().Show(owner, text, caption, type);
}

int ScriptedMessageBoxHost::Show(HWND owner, std::wstring_view text, std::wstring_view caption,
                                 UINT type) {
    std::lock_guard<std::mutex> guard(lock_);
    // The views are copied into strings because the log outlives the call.
    shown_.push_back(Shown{owner, std::wstring(text), std::wstring(caption), type});
    if (answers_.empty()) {
        return UnscriptedAnswer(type);
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedMessageBoxHost::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_.push_back(answer);
}

std::vector<ScriptedMessageBoxHost::Shown> ScriptedMessageBoxHost::TakeShown() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Shown> taken;
    // Swapping empties the log, so ShownCount restarts at 0; queued answers stay.
    taken.swap(shown_);
    return taken;
}

size_t ScriptedMessageBoxHost::ShownCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return shown_.size();
}

}  // namespace platform::ui
