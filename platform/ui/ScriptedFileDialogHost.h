#pragma once
// A file-dialog host without a screen: it records every request and answers from a script of
// paths (or cancels), in order; with the script empty it cancels.

#include <deque>
#include <mutex>
#include <vector>

#include "platform/ui/FileDialogHost.h"

namespace platform::ui {

class ScriptedFileDialogHost final : public IFileDialogHost {
public:
    std::optional<std::wstring> Show(const FileDialogRequest& request) override;

    void QueuePath(std::wstring path);
    void QueueCancel();
    std::vector<FileDialogRequest> TakeRequests();

private:
    std::mutex lock_;
    std::deque<std::optional<std::wstring>> answers_;
    std::vector<FileDialogRequest> requests_;
};

}  // namespace platform::ui
