/*
 * Shows the open and save dialogs through one helper that fills a request and passes it to the
 * file dialog host; the two public functions differ only in the save flag.
 */
#include "ondrel/shell/ShellFileDialogs.h"

#include "platform/ui/FileDialogHost.h"

namespace {

bool ShowFileDialog(bool save, const std::wstring& filter, platform::ui::HWND owner, std::wstring& path) {
    platform::ui::FileDialogRequest request;
    request.save = save;
    request.owner = owner;
    request.filter = filter;
    request.defaultExtension = L"*.*";
    const std::optional<std::wstring> chosen = platform::ui::GetFileDialogHost().Show(request);
    // path is written only after this test, so the caller's earlier value survives a cancel.
    if (!chosen) {
        return false;
    }
    path = *chosen;
    return true;
}

}  // namespace

bool ShowOpenFileDialog(const std::wstring& filter, platform::ui::HWND owner, std::wstring& path, int) {
    return ShowFileDialog(false, filter, owner, path);
}

bool ShowSaveFileDialog(const std::wstring& filter, platform::ui::HWND owner, std::wstring& path, int) {
    return ShowFileDialog(true, filter, owner, path);
}
