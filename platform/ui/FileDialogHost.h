#pragma once
// The platform's file chooser (the class library's file dialog): a host asks the user for a
// file to open or a name to save under. The display backend installs the GTK chooser;
// headless, the scripted host answers, and tests script it.

#include <optional>
#include <string>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

struct FileDialogRequest {
    bool save = false;
    HWND owner = nullptr;
    std::wstring title;
    // The system's filter text: pairs "description|patterns|", ending with "|"
    // ("Profile Files(*.json)|*.json||").
    std::wstring filter;
    std::wstring defaultExtension;
    std::wstring initialName;
    std::wstring initialFolder;
};

class IFileDialogHost {
public:
    virtual ~IFileDialogHost() = default;
    // The chosen path, or nullopt when the user cancelled. UI thread.
    virtual std::optional<std::wstring> Show(const FileDialogRequest& request) = 0;
};

IFileDialogHost& GetFileDialogHost();
// Installs a host (null: back to the scripted host); returns the previous one.
IFileDialogHost* SetFileDialogHost(IFileDialogHost* host);

}  // namespace platform::ui
