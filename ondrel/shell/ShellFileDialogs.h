#pragma once
// The open and save dialogs every import and export command shares, and their filters. A
// filter is written as the file dialog host reads it: "description|patterns|" pairs ended by
// one more "|". UI thread only.

#include <string>

#include "platform/ui/UiTypes.h"

inline constexpr wchar_t kProfileFileFilter[] = L"Profile Files(*.json)|*.json;||";
inline constexpr wchar_t kMacroFileFilter[] = L"Macro Files(*.mac)|*.mac;||";
inline constexpr wchar_t kShootFileFilter[] = L"Shoot Files(*.shoot)|*.shoot;||";

// On a choice the path is written and the result is true; otherwise path is left as it was.
// The last argument is not used by the dialog.
bool ShowOpenFileDialog(const std::wstring& filter, platform::ui::HWND owner, std::wstring& path, int unused);
bool ShowSaveFileDialog(const std::wstring& filter, platform::ui::HWND owner, std::wstring& path, int unused);
