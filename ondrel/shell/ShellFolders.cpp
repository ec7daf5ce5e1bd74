/*
 * Builds the shell's folder paths with a closing backslash, so a file name can be appended
 * directly.
 */
#include "ondrel/shell/ShellFolders.h"

#include "platform/base/Folders.h"
#include "platform/ui/CPaintManagerUI.h"

std::wstring ShellUserDataFolder() {
    std::wstring folder = platform::WideFromPath(platform::LocalAppDataFolder());
    folder += L"\\";
    folder += kApplicationName;
    folder += L"\\";
    platform::EnsureFolder(platform::PathFromWide(folder));
    return folder;
}

std::wstring ShellDefaultDataFolder() {
    // Adds no separator: the instance path must already end in one.
    return platform::ui::CPaintManagerUI::GetInstancePath() + L"DefaultData\\";
}
