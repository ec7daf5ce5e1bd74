/*
 * Carries out the profile bar's commands on the list the caller hands in: these functions decide
 * whether a command may go ahead, and the list does the work. A declined question, a cancelled
 * dialog or an unsuitable file ends a command before any list is touched. A null list ends it too,
 * except in the new-profile command. No state is kept between calls.
 */
#include "ondrel/shell/ProfileCommands.h"

#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/shell/ShellFileDialogs.h"

void NewProfileCommand(const ProfilePrompt& prompt, CDeviceProfileUI* current,
                       const std::vector<CDeviceProfileUI*>& mouseLists) {
    if (prompt.confirm(L"message_text_27") == 0) {
        return;
    }
    if (current) {
        current->AddProfile();
    }
    // Runs even when current is null; null entries are skipped.
    for (CDeviceProfileUI* list : mouseLists) {
        if (list) {
            list->ReloadProfileList();
        }
    }
}

void DeleteProfileCommand(const ProfilePrompt& prompt, CDeviceProfileUI* current) {
    if (!current || prompt.confirm(L"message_text_29") == 0) {
        return;
    }
    current->DeleteProfile();
}

void CopyProfileCommand(const ProfilePrompt& prompt, CDeviceProfileUI* current) {
    if (!current || prompt.confirm(L"message_text_26") == 0) {
        return;
    }
    current->CopyProfile();
}

void ImportProfileCommand(CDeviceProfileUI* current, platform::ui::HWND owner) {
    if (!current || current->GetCurSel() == -1) {
        return;
    }
    std::wstring path;
    if (!ShowOpenFileDialog(kProfileFileFilter, owner, path, 0) || path.empty()) {
        return;
    }
    CJsonFile json;
    const Json::Value document = json.ReadJsonFile(path);
    // isObject comes first because JsonCpp's isMember may only be asked of an object or a null
    // value, so a file whose root is an array stops here. A key holding null counts as missing:
    // {"profilename": null} is refused.
    if (!document.isObject() || !document.isMember("profilename") || document["profilename"].isNull() ||
        !document.isMember("profileUUID") || document["profileUUID"].isNull()) {
        return;
    }
    current->ImportProfile(path);
}

void ExportProfileCommand(CDeviceProfileUI* current, platform::ui::HWND owner) {
    if (!current || current->GetCurSel() == -1) {
        return;
    }
    std::wstring path;
    if (!ShowSaveFileDialog(kProfileFileFilter, owner, path, 0) || path.empty()) {
        return;
    }
    current->ExportProfile(path);
}

void RenameProfileCommand(const ProfilePrompt& prompt, CDeviceProfileUI* current) {
    if (!current) {
        return;
    }
    const std::wstring name = current->GetEditText();
    // Empty text ends the command silently, before RenameProfile is called.
    if (name.empty()) {
        return;
    }
    // Results 0 and 2 each have a notice; any other result ends without one.
    switch (current->RenameProfile(name)) {
    case 0:
        prompt.notice(L"message_text_5");
        break;
    case 2:
        prompt.notice(L"message_text_25");
        break;
    default:
        break;
    }
}

void ToggleProfileMenuCommand(CDeviceProfileUI* current) {
    if (current) {
        current->ShowProfileMenu(!current->IsProfileMenuVisible());
    }
}
