/*
 * Keeps the current file-dialog host and implements the scripted one used when none is set.
 * Callers get a host from GetFileDialogHost and call Show, which takes the next queued answer. The
 * mutex guards the script and the request log, while the host pointer is atomic.
 */
#include "platform/ui/ScriptedFileDialogHost.h"

#include <atomic>

namespace platform::ui {

namespace {

std::atomic<IFileDialogHost*> g_host{nullptr};

ScriptedFileDialogHost& DefaultHost() {
    static ScriptedFileDialogHost host;
    return host;
}

}  // namespace

IFileDialogHost& GetFileDialogHost() {
    IFileDialogHost* host = g_host.load();
    return host ? *host : DefaultHost();
}

// Returns the previous host, or null if the default was in use, so passing the result back
// restores it. The pointer is not owned and must outlive its use here.
IFileDialogHost* SetFileDialogHost(IFileDialogHost* host) {
    return g_host.exchange(host);
}

std::optional<std::wstring> ScriptedFileDialogHost::Show(const FileDialogRequest& request) {
    std::lock_guard<std::mutex> guard(lock_);
    // Recorded before the script is checked, so cancelled requests are logged too.
    requests_.push_back(request);
    if (answers_.empty()) {
        return std::nullopt;
    }
    std::optional<std::wstring> answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedFileDialogHost::QueuePath(std::wstring path) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_.push_back(std::move(path));
}

void ScriptedFileDialogHost::QueueCancel() {
    std::lock_guard<std::mutex> guard(lock_);
    answers_.push_back(std::nullopt);
}

std::vector<FileDialogRequest> ScriptedFileDialogHost::TakeRequests() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<FileDialogRequest> taken;
    taken.swap(requests_);
    return taken;
}

}  // namespace platform::ui
