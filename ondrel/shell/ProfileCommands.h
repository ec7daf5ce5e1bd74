#pragma once
// The profile commands of the profile bar, on the current page's profile list. Each takes the
// list (null when there is no current device) and asks its question through the prompt the
// main window gives (a message box with the main window as parent, no title, the text as a
// language-text id, its DPI). Declining a question changes no file. UI thread only.

#include <functional>
#include <vector>

#include "platform/ui/UiTypes.h"

class CDeviceProfileUI;

struct ProfilePrompt {
    // Confirm-and-cancel box over the main window; the box's answer (non-zero counts).
    std::function<unsigned(const wchar_t* textId)> confirm;
    // Confirm-only notice without a parent window.
    std::function<void(const wchar_t* textId)> notice;
};

// "device_add_btn": after the question, a new profile on the current list; then every mouse
// page's list is read again (also without a current device).
void NewProfileCommand(const ProfilePrompt& prompt, CDeviceProfileUI* current,
                       const std::vector<CDeviceProfileUI*>& mouseLists);
void DeleteProfileCommand(const ProfilePrompt& prompt, CDeviceProfileUI* current);
void CopyProfileCommand(const ProfilePrompt& prompt, CDeviceProfileUI* current);
// Only a file whose document has "profilename" and "profileUUID" is imported; anything else
// is ignored without a word.
void ImportProfileCommand(CDeviceProfileUI* current, platform::ui::HWND owner);
void ExportProfileCommand(CDeviceProfileUI* current, platform::ui::HWND owner);
// The name typed into the combo: a name another profile has gives "message_text_5", a blank
// one "message_text_25".
void RenameProfileCommand(const ProfilePrompt& prompt, CDeviceProfileUI* current);
void ToggleProfileMenuCommand(CDeviceProfileUI* current);
