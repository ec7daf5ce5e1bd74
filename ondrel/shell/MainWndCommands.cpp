// The main window's profile, macro and key commands: clicks of the profile bar, the macro
// panel and the key-set panel of the current page, the hook events of a macro recording, the
// key capture, and the two reset commands. The work is done by the page, its profile list and
// its panels (and by the command functions of ProfileCommands, MacroCommands,
// MacroDeleteCommand and KeyCommands); these members find them and ask the questions.

#include <functional>

#include "ondrel/device_model/BasicProfiledata.h"
#include "ondrel/device_model/DeviceProfileUI.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/editors/CKeySetControlUI.h"
#include "ondrel/editors/CMacroControlUI.h"
#include "ondrel/shell/ControlPanelThread.h"
#include "ondrel/shell/KeyCommands.h"
#include "ondrel/shell/MacroCommands.h"
#include "ondrel/keyboard_headset/TessaronKeyboardDevice.h"
#include "ondrel/shell/MacroDeleteCommand.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/ProfileCommands.h"
#include "ondrel/shell/ShellFileDialogs.h"
#include "ondrel/shell/ShellMessageBox.h"
#include "ondrel/shell/SubWindowOpeners.h"
#include "platform/base/TextCase.h"
#include "platform/input/Capture.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/UiText.h"

using namespace platform::ui;

namespace {

// Names from the layouts match whatever their letter case, so "Macro_Btn_Save" still reaches
// SaveMacro.
bool Same(std::wstring_view a, const wchar_t* b) {
    return platform::EqualsIgnoringCase(a, b);
}

// A null device is on no page and gives false, so callers may pass GetCurrentDevice() unchecked.
// These kinds and those of IsMousePage do not overlap; a page whose kind is in neither set gets no
// macro or key-set panel from the lookups below.
bool IsKeyboardPage(const CTessaronUSBDevice* device) {
    return device && (device->GetKind() == 1 || device->GetKind() == 9);
}

bool IsMousePage(const CTessaronUSBDevice* device) {
    return device && (device->GetKind() == 2 || device->GetKind() == 6 || device->GetKind() == 10);
}

// The first control of type T in the page's tree (the page's own key-set or macro panel).
template <typename T>
T* FindPanel(CControlUI* root, int depth = 0) {
    // A null root ends the search, which covers both a missing page and an empty child slot. The
    // page itself is depth 0, so controls down to depth 64 are examined and a deeper or looping
    // tree cannot recurse without end.
    if (!root || depth > 64) {
        return nullptr;
    }
    // The control is tested before its children and the children in order, so with two panels of
    // type T in one page the earlier one in the tree wins.
    if (auto* found = dynamic_cast<T*>(root)) {
        return found;
    }
    // A control that is no container gives null here, and the loop condition then skips the
    // descent.
    auto* container = static_cast<CContainerUI*>(root->GetInterface(DUI_CTR_CONTAINER));
    for (int i = 0; container && i < container->GetCount(); ++i) {
        if (T* found = FindPanel<T>(container->GetItemAt(i), depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// The tree is searched anew on each call, so the result follows the page that is current at that
// moment. It is null without a page, on a page of another kind, or when the page holds no such
// panel; callers have to check it.
CMacroControlUI* CMainWnd::CurrentMacroPanel() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    return IsKeyboardPage(device) || IsMousePage(device) ? FindPanel<CMacroControlUI>(device) : nullptr;
}

CKeySetControlUI* CMainWnd::CurrentKeySetPanel() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    return IsKeyboardPage(device) || IsMousePage(device) ? FindPanel<CKeySetControlUI>(device) : nullptr;
}

// Hands back the answer of the box, which is owned by the main window. ConfirmAndResetToDefaults
// takes 1 as consent and any other value as a refusal.
unsigned CMainWnd::AskOverMain(const wchar_t* textId) {
    return ShowMessageBox(m_hWnd, nullptr, textId, GetDpi(), 1, kMsgConfirmCancel);
}

// With overMain false the box gets no owner window; the profile prompts ask for it that way, while
// the send and macro panel notices pass true.
void CMainWnd::NoticeText(const wchar_t* textId, bool overMain) {
    ShowMessageBox(overMain ? m_hWnd : nullptr, nullptr, textId, GetDpi(), 1, kMsgConfirmOnly);
}

// The name is tried against the command table, the page reset, the end of a recording, the event
// edits and last the numbered device buttons. The first match returns, so one click runs at most
// one branch, and an unknown name does nothing.
void CMainWnd::HandleCommandClick(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const std::wstring name = msg.pSender->GetName();
    using Command = void (CMainWnd::*)();
    // Only members without arguments or result fit this table, which is why the page reset, which
    // needs the user's answer, and the end of a recording, which takes several steps, are handled
    // apart below.
    static const std::pair<const wchar_t*, Command> kCommands[] = {
        {L"device_add_btn", &CMainWnd::NewProfile},
        {L"device_sub_btn", &CMainWnd::DeleteProfile},
        {L"device_copy_btn", &CMainWnd::CopyProfile},
        {L"device_import_btn", &CMainWnd::ImportProfile},
        {L"device_export_btn", &CMainWnd::ExportProfile},
        {L"device_profile_edit_save_btn", &CMainWnd::RenameProfile},
        {L"profile_fun_spread_btn", &CMainWnd::ToggleProfileMenu},
        {L"macro_btn_name_add", &CMainWnd::NewMacro},
        {L"macro_btn_name_sub", &CMainWnd::DeleteMacro},
        {L"macro_btn_name_edit", &CMainWnd::RenameMacro},
        {L"macro_btn_save", &CMainWnd::SaveMacro},
        {L"macro_btn_cancel", &CMainWnd::RevertMacro},
        {L"macro_btn_import", &CMainWnd::ImportMacro},
        {L"macro_btn_export", &CMainWnd::ExportMacro},
        {L"macro_btn_starredio", &CMainWnd::RecordMacro},
        {L"key_butt_keysave", &CMainWnd::ApplyKeyFunction},
        {L"key_butt_keydefalut", &CMainWnd::RestoreDefaultKeyFunction},
        {L"key_butt_keycancel", &CMainWnd::CancelKeyFunction},
        {L"key_butt_prosave", &CMainWnd::SendKeysAndMacros},
        {L"default_btn", &CMainWnd::ResetDeviceToDefaults},
    };
    for (const auto& [control, command] : kCommands) {
        // The profile menu button is the one name compared exactly.
        const bool exact = command == &CMainWnd::ToggleProfileMenu;
        if (exact ? name == control : Same(name, control)) {
            (this->*command)();
            return;
        }
    }
    // default_btn stops after the confirmed reset; this button goes on to refresh the page, send
    // the macros and put the panels back.
    if (Same(name, L"device_reset_btn")) {
        // The page reset deletes the palette file; a reset the user declined touches no file.
        if (ConfirmAndResetToDefaults()) {
            ResetDevicePage();
            // The reset keys run no repeated macro, so the panel's repeat row goes too.
            CKeySetControlUI* keys = CurrentKeySetPanel();
            // Looked up after the reset and tested again, because ResetDevicePage may have
            // returned early when the macros did not go out; the repeat row is hidden in that case
            // too.
            if (keys && IsMousePage(GetCurrentDevice())) {
                keys->ShowMacroCycleLayout(false);
            }
        }
        return;
    }
    if (Same(name, L"macro_btn_stopredio")) {
        // Stopping saves the macro and, by removing the hook, turns the save buttons off. They are
        // switched on again before the send because SendKeysAndMacros returns early on an overflow
        // without touching them: the user can then shorten the macro and try again. Any other
        // outcome turns them off.
        StopMacroRecording();
        SetDeviceSelectEnabled(false, false);
        SendKeysAndMacros();
        return;
    }
    // Event edits of the macro panel, each saved at once. The moves and deletions change a
    // macro the device may hold, so OK, Cancel and Apply come alive for sending it; the
    // inserts of a move are compared exactly.
    using PanelEdit = std::function<void(CMacroControlUI&)>;
    // One row of the edit table. The panel is a parameter of the edit and not captured, since the
    // table is static and built once while the panel differs from page to page.
    struct EventEdit {
        const wchar_t* control;
        bool exact;
        bool offersSend;
        PanelEdit edit;
    };
    static const EventEdit kEdits[] = {
        {L"macro_btn_up", false, true, [](CMacroControlUI& p) { p.MoveEventUp(); }},
        {L"macro_btn_down", false, true, [](CMacroControlUI& p) { p.MoveEventDown(); }},
        {L"macro_btn_uptop", false, true, [](CMacroControlUI& p) { p.MoveEventToTop(); }},
        {L"macro_btn_downbottom", false, true, [](CMacroControlUI& p) { p.MoveEventToBottom(); }},
        {L"macro_btn_delete", false, true, [](CMacroControlUI& p) { p.DeleteSelectedEvent(); }},
        {L"macro_btn_deleteall", false, true, [](CMacroControlUI& p) { p.ClearEvents(); }},
        {L"macro_inset_moveleftkey_btn", true, false, [](CMacroControlUI& p) { p.InsertHorizontalMove(true); }},
        {L"macro_inset_moverightkey_btn", true, false, [](CMacroControlUI& p) { p.InsertHorizontalMove(false); }},
        {L"macro_inset_moveupkey_btn", true, false, [](CMacroControlUI& p) { p.InsertVerticalMove(true); }},
        {L"macro_inset_movedownkey_btn", true, false, [](CMacroControlUI& p) { p.InsertVerticalMove(false); }},
    };
    for (const EventEdit& row : kEdits) {
        if (row.exact ? name == row.control : Same(name, row.control)) {
            if (CMacroControlUI* panel = CurrentMacroPanel()) {
                // The edit has to come before SaveMacro, which finds the same panel again, stores
                // its macro and shows the panel's refusal, if there is one.
                row.edit(*panel);
                SaveMacro();
            }
            if (row.offersSend) {
                SetDeviceSelectEnabled(false, false);
            }
            return;
        }
    }
    std::wstring prefix;
    int index = 0;
    // The prefix is compared with its underscore and the number split from the name becomes the
    // argument of the thread: prefix "windowdeviceset_" with index 2 calls
    // StartControlPanelThread(2).
    if (SplitNameIndex(name, prefix, index) && Same(prefix, L"windowdeviceset_")) {
        StartControlPanelThread(index);
    }
}

// ---- Profiles ----

ProfilePrompt CMainWnd::MakeProfilePrompt() {
    ProfilePrompt prompt;
    // Both callbacks hold this window's pointer, so a prompt must not be kept longer than the
    // window lives. Each command below builds a fresh one.
    prompt.confirm = [this](const wchar_t* id) { return AskOverMain(id); };
    prompt.notice = [this](const wchar_t* id) { NoticeText(id, false); };
    return prompt;
}

// Unlike the panel lookups this does not look at the kind of the page: any current page is asked
// for its list. Null without a page, and the profile commands below pass that null on to the
// command functions.
CDeviceProfileUI* CMainWnd::CurrentProfileList() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    return device ? device->GetProfileControl() : nullptr;
}

void CMainWnd::NewProfile() {
    std::vector<CDeviceProfileUI*> mouseLists;
    // The lists of all mouse pages go along, not just the current one. MouseDevices() can hold
    // empty entries, which are skipped.
    for (CTessaronUSBDevice* page : MouseDevices()) {
        if (page) {
            mouseLists.push_back(page->GetProfileControl());
        }
    }
    NewProfileCommand(MakeProfilePrompt(), CurrentProfileList(), mouseLists);
}

void CMainWnd::DeleteProfile() { DeleteProfileCommand(MakeProfilePrompt(), CurrentProfileList()); }
void CMainWnd::CopyProfile() { CopyProfileCommand(MakeProfilePrompt(), CurrentProfileList()); }
void CMainWnd::ImportProfile() { ImportProfileCommand(CurrentProfileList(), m_hWnd); }
void CMainWnd::ExportProfile() { ExportProfileCommand(CurrentProfileList(), m_hWnd); }
void CMainWnd::RenameProfile() { RenameProfileCommand(MakeProfilePrompt(), CurrentProfileList()); }
void CMainWnd::ToggleProfileMenu() { ToggleProfileMenuCommand(CurrentProfileList()); }

void CMainWnd::SelectProfile() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    CDeviceProfileUI* list = device ? device->GetProfileControl() : nullptr;
    if (!list) {
        return;
    }
    // The order matters from here on: the page takes the profile's name, loads its keys and
    // settings, prunes and refreshes, and only then sends. Sending earlier would give the device
    // the state of the profile just left.
    list->SelectProfile(list->GetCurSel(), false);
    ForgetKeysBeforeEdit();  // the keys of another profile take their place
    device->SetProfileName(list->GetSelectedUUID());
    if (auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device)) {
        mouse->SetKeyListFromProfile(true);
    }
    device->LoadSelectedProfile();
    // Pruning precedes the refresh and both sends, so the page shows and the device receives the
    // keys as they stand after it.
    device->PruneMacroKeys();
    device->RefreshFromProfile();
    device->SendDeviceSettings(0, 0, 1, GetScreenWidth(), GetScreenHeight());
    const int result = device->SendMacros(device->GetMacroList());
    // A positive result is the byte count for the overflow notice, and the key list is held back.
    // With -1 the notice appears but the key list still goes out, whereas SendKeysAndMacros sends
    // keys only after a result of 0.
    if (result > 0) {
        NoticeMacroOverflow(result);
        return;
    }
    if (result == -1) {
        NoticeText(L"message_text_7", true);
    }
    device->SendCurrentKeyList(0);
}

// ---- Macros ----

MacroCommandSteps CMainWnd::MakeMacroSteps(CMacroControlUI& panel) {
    // The callbacks capture the panel by reference and the device and key-set panel as pointers
    // taken now. The steps are therefore good only while this page exists; both callers use them
    // up within one command. The key-set panel and the device may be null, so the callbacks that
    // use them check first.
    MacroCommandSteps steps;
    CTessaronUSBDevice* device = GetCurrentDevice();
    CKeySetControlUI* keys = CurrentKeySetPanel();
    steps.isMousePage = IsMousePage(device);
    steps.confirm = [this](const wchar_t* id) { return AskOverMain(id); };
    steps.notice = [this](const wchar_t* id, bool overMain) { NoticeText(id, overMain); };
    steps.newMacro = [&panel] { return panel.NewMacro(); };
    steps.renameMacro = [&panel](int& row) { return panel.RenameMacro(row); };
    steps.addMacroItem = [keys](std::wstring_view name) {
        if (keys) {
            keys->AddMacroItem(name);
        }
    };
    steps.setMacroItemText = [keys](int row, std::wstring_view name) {
        if (keys) {
            keys->SetMacroItemText(row, name);
        }
    };
    steps.reloadMacroAndLightLists = [device] {
        if (device) {
            device->LoadMacroAndLightLists();
        }
    };
    steps.refreshKeyTexts = [device] {
        // The casts decide which page refreshes its texts; for a page that is neither mouse nor
        // keyboard, or for no page, the step does nothing.
        if (auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device)) {
            mouse->RefreshKeyInfoTexts();
        } else if (auto* keyboard = dynamic_cast<CTessaronKeyboardDevice*>(device)) {
            keyboard->UpdateKeyTexts();
        }
    };
    return steps;
}

void CMainWnd::NewMacro() {
    // The question comes first, on any page.
    CMacroControlUI* panel = CurrentMacroPanel();
    if (!panel) {
        // Without a macro panel the question still appears, but the answer is dropped because
        // there is nowhere to create the macro.
        AskOverMain(L"message_text_28");
        return;
    }
    NewMacroCommand(MakeMacroSteps(*panel));
}

void CMainWnd::ShowSelectedMacro() {
    if (CMacroControlUI* panel = CurrentMacroPanel()) {
        panel->ShowSelectedMacro();
        NoticeMacroPanelRefusal(*panel);
    }
}

void CMainWnd::NoticeMacroPanelRefusal(CMacroControlUI& panel) {
    // The panel reports a refusal as a text id, and an empty id means there is nothing to tell.
    // This has to follow directly on the panel call it belongs to, as the members here do.
    const std::wstring textId = panel.TakeMessage();
    if (!textId.empty()) {
        NoticeText(textId.c_str(), true);
    }
}

void CMainWnd::RenameMacro() {
    if (CMacroControlUI* panel = CurrentMacroPanel()) {
        RenameMacroCommand(MakeMacroSteps(*panel));
    }
}

void CMainWnd::DeleteMacro() {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (!device) {
        return;
    }
    CMacroControlUI* panel = CurrentMacroPanel();
    CKeySetControlUI* keys = CurrentKeySetPanel();
    CDeviceProfileUI* list = device->GetProfileControl();
    // The profiles are rewritten through a profile-data object of this page's section, so the
    // selected profile's file and every other one are changed the same way; the page reads
    // its own keys back afterwards.
    CBasicProfiledata data;
    // The keyboard keeps its profile in device section 0 whatever its device index.
    data.SetDeviceIndex(IsKeyboardPage(device) ? 0 : device->GetDeviceIndex());
    data.SetDefaultProfilePath(device->GetDefaultProfilePath());
    data.SetProfilePath(device->GetProfilePath());
    data.LoadDeviceSection(device->GetProfilePath());

    // Several steps refer to the local data object by reference, so the whole deletion has to
    // finish inside this member and the steps must not be stored.
    MacroDeleteSteps steps;
    steps.ask = [this](const wchar_t* id) { return AskOverMain(id); };
    steps.selectedMacroIndex = [panel] { return panel ? panel->GetSelectedMacroIndex() : -1; };
    // Uses the panel without a check, so it may run only after selectedMacroIndex has given a row;
    // without a panel that step answers -1.
    steps.deleteSelectedMacro = [panel] { return panel->DeleteSelectedMacro(); };
    steps.removeMacroItem = [keys](int row) {
        if (keys) {
            keys->RemoveMacroItem(row);
        }
    };
    steps.reloadMacroAndLightLists = [device] { device->LoadMacroAndLightLists(); };
    // The page's own keys are the ones it holds now, a pending edit included (the profile file
    // may be older); a mouse page keeps them itself.
    auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device);
    steps.getKeyList = [&data, mouse] { return mouse ? mouse->GetKeyList() : data.GetKeyList(); };
    steps.setKeyList = [&data, mouse](std::vector<KeyListEntry> keyList) {
        // A mouse page takes the changed keys in memory only; its file is written when
        // SendKeysAndMacros saves the profile after a successful send. For other pages the file is
        // written at once, because refreshKeyTexts reads the keys back from it.
        if (mouse) {
            mouse->SetKeyList(std::move(keyList));
            return;
        }
        data.SetKeyList(std::move(keyList));
        data.SaveProfile();
    };
    // This step and saveOtherKeyList share the other-section state of data, so one profile has to
    // be loaded, changed and saved before the next path is loaded.
    steps.loadOtherKeyList = [&data](const std::wstring& path) {
        data.LoadOtherSection(path);
        return data.GetOtherKeyList();
    };
    steps.saveOtherKeyList = [&data](std::vector<KeyListEntry> keyList, const std::wstring& path) {
        data.SetOtherKeyList(std::move(keyList));
        data.SaveOtherSection(path);
    };
    // Without a profile list the selection is -1 and the count 0, so there are no other profiles
    // to walk through.
    steps.selectedProfile = [list] { return list ? list->GetCurSel() : -1; };
    steps.profileCount = [list] { return list ? list->GetProfileCount() : 0; };
    steps.profilePathAt = [list](int j) { return list ? list->GetProfilePathAt(j) : std::wstring(); };
    steps.refreshKeyTexts = [device, mouse] {
        // The mouse page already holds the new keys and needs only its texts redrawn. The others
        // have to load the profile again, since the change went to the file behind the page's
        // back.
        if (mouse) {
            mouse->RefreshKeyInfoTexts();
            return;
        }
        device->LoadSelectedProfile();
        device->RefreshFromProfile();
        if (auto* keyboard = dynamic_cast<CTessaronKeyboardDevice*>(device)) {
            keyboard->UpdateKeyTexts();
        }
    };
    steps.sendKeysAndMacros = [this] { SendKeysAndMacros(); };
    // Taken before the deletion, because afterwards the panel's selection no longer tells which
    // row went. If row 2 is deleted, the renumbering below still gets 2.
    const int deleting = panel ? panel->GetSelectedMacroIndex() : -1;
    // SendKeysAndMacros forgets these keys unless the macros overflow. After that step, then, they
    // are still here only when the send was held back and the edit is still pending.
    if (DeleteMacroInAllProfiles(steps) == MacroDeleteOutcome::Deleted && m_keysBeforeEdit) {
        // The keys a pending edit started from refer to the macros as they were: Cancel
        // returns to them renumbered the same way.
        RenumberMacroReferences(*m_keysBeforeEdit, deleting);
    }
}

// Besides its own button this runs after each event edit, each insert from the menu and the end of
// a recording. It does nothing on a page without a macro panel.
void CMainWnd::SaveMacro() {
    if (CMacroControlUI* panel = CurrentMacroPanel()) {
        panel->SaveMacro();
        NoticeMacroPanelRefusal(*panel);
    }
}

void CMainWnd::RevertMacro() {
    if (CMacroControlUI* panel = CurrentMacroPanel()) {
        panel->RevertMacro();
        NoticeMacroPanelRefusal(*panel);
    }
}

void CMainWnd::ImportMacro() {
    // Tested before the dialog, so no file is asked for when there is no page to import into.
    if (!GetCurrentDevice()) {
        return;
    }
    std::wstring path;
    if (!ShowOpenFileDialog(kMacroFileFilter, m_hWnd, path, 0) || path.empty()) {
        return;
    }
    // Looked up after the dialog has closed, so the import goes to the panel of the page that is
    // current then.
    CMacroControlUI* panel = CurrentMacroPanel();
    if (!panel) {
        return;
    }
    const std::wstring name = panel->ImportMacro(path);
    NoticeMacroPanelRefusal(*panel);
    // An empty name means that no macro was added. The lists are then left alone; otherwise the
    // key-set panel gets the new row and the page reloads its lists, so that the macro can be
    // picked there.
    if (!name.empty()) {
        if (CKeySetControlUI* keys = CurrentKeySetPanel()) {
            keys->AddMacroItem(name);
        }
        GetCurrentDevice()->LoadMacroAndLightLists();
    }
}

void CMainWnd::ExportMacro() {
    CMacroControlUI* panel = CurrentMacroPanel();
    // The selection is checked before the dialog opens, since there is nothing to write without a
    // selected macro (-1).
    if (!panel || panel->GetSelectedMacroIndex() == -1) {
        return;
    }
    std::wstring path;
    if (ShowSaveFileDialog(kMacroFileFilter, m_hWnd, path, 0) && !path.empty()) {
        panel->ExportMacro(path);
    }
}

void CMainWnd::StartMacroRecording(int delayMode, int hookMode) {
    // The panel is put into recording before the hook is installed, so that the first event
    // already finds it ready.
    if (CMacroControlUI* panel = CurrentMacroPanel()) {
        panel->StartRecording(delayMode, hookMode);
    }
    SetKeyCaptureHook(hookMode, true, true, true);
}

void CMainWnd::RecordMacro() {
    CMacroControlUI* panel = CurrentMacroPanel();
    // IsDelayRecorded() being true selects delay mode 2, the mode of the "constant_time" menu
    // items; otherwise mode 1 measures the delays. Hook mode 4 is the plain recording, as opposed
    // to 8, 16 and 32, which work around a selected step.
    StartMacroRecording(panel && panel->IsDelayRecorded() ? 2 : 1, 4);
}

void CMainWnd::StopMacroRecording() {
    // The reverse of the start: the panel stops taking events, the hook goes, and then the macro
    // is saved. Saving last stores the finished event list.
    if (CMacroControlUI* panel = CurrentMacroPanel()) {
        panel->StopRecording();
    }
    SetKeyCaptureHook(4, false, true, true);
    SaveMacro();
}

// Recordings share the one hook object, so a single Unhook ends whichever mode was installed;
// hookMode and the two device flags count only when installing.
void CMainWnd::SetKeyCaptureHook(int hookMode, bool install, bool keyboard, bool mouse) {
    if (install) {
        m_deviceHook.SetHook(0, static_cast<std::uint32_t>(hookMode), m_hWnd, keyboard, mouse);
    } else {
        m_deviceHook.Unhook();
    }
    // While the hook is in place the device bar and the profile list are disabled. The event
    // handlers look up the current page's panel for each event, so changing pages in mid-recording
    // would lead the remaining events to another panel.
    SetDeviceSelectEnabled(true, !install);
}

// The hook handlers from here on pass both message parameters on unchanged to the panel of the
// current page, and an event that arrives without such a panel is dropped. The Previous, Later and
// Single forms go to the panel's Before, After and Single methods.
void CMainWnd::OnHookKbMacro(WPARAM wParam, LPARAM lParam) {
    if (CMacroControlUI* panel = CurrentMacroPanel()) panel->OnKeyboardEvent(wParam, lParam);
}
void CMainWnd::OnHookKbMacroPrevious(WPARAM wParam, LPARAM lParam) {
    if (CMacroControlUI* panel = CurrentMacroPanel()) panel->OnKeyboardEventBefore(wParam, lParam);
}
void CMainWnd::OnHookKbMacroLater(WPARAM wParam, LPARAM lParam) {
    if (CMacroControlUI* panel = CurrentMacroPanel()) panel->OnKeyboardEventAfter(wParam, lParam);
}
void CMainWnd::OnHookKbMacroSingle(WPARAM wParam, LPARAM lParam) {
    if (CMacroControlUI* panel = CurrentMacroPanel()) panel->OnKeyboardEventSingle(wParam, lParam);
}
void CMainWnd::OnHookMsMacro(WPARAM wParam, LPARAM lParam) {
    if (CMacroControlUI* panel = CurrentMacroPanel()) panel->OnMouseEvent(wParam, lParam);
}
void CMainWnd::OnHookMsMacroPrevious(WPARAM wParam, LPARAM lParam) {
    if (CMacroControlUI* panel = CurrentMacroPanel()) panel->OnMouseEventBefore(wParam, lParam);
}
void CMainWnd::OnHookMsMacroLater(WPARAM wParam, LPARAM lParam) {
    if (CMacroControlUI* panel = CurrentMacroPanel()) panel->OnMouseEventAfter(wParam, lParam);
}
void CMainWnd::OnHookMsMacroSingle(WPARAM wParam, LPARAM lParam) {
    if (CMacroControlUI* panel = CurrentMacroPanel()) panel->OnMouseEventSingle(wParam, lParam);
}

// The recording items are tried first, then the inserts of single mouse events. A name in neither
// table changes nothing.
void CMainWnd::OnMacroMenuCommand(const std::wstring& name) {
    CMacroControlUI* panel = CurrentMacroPanel();
    if (!panel) {
        return;
    }
    // Recording around the selected step: before it (hook mode 8), after it (16) or in its
    // place (32), with the delays measured, fixed or left out.
    struct Recording {
        const wchar_t* item;
        int delayMode;  // 0: measured, or fixed when the panel's fixed-delay box is ticked
        int hookMode;
    };
    static constexpr Recording kRecordings[] = {
        {L"redio_previous_record_time", 0, 8},  {L"redio_previous_constant_time", 2, 8},
        {L"redio_previous_ignore_time", 3, 8},  {L"redio_later_record_time", 0, 16},
        {L"redio_later_constant_time", 2, 16},  {L"redio_later_ignore_time", 3, 16},
        {L"macro_action_edit", 3, 32},
    };
    for (const Recording& recording : kRecordings) {
        if (!Same(name, recording.item)) {
            continue;
        }
        int delayMode = recording.delayMode;
        // Mode 0 exists only in the table and is replaced here before it reaches the panel.
        // "redio_later_record_time" (0, 16) becomes StartMacroRecording(1, 16), or (2, 16) when
        // the fixed-delay box is ticked.
        if (delayMode == 0) {
            delayMode = panel->IsDelayRecorded() ? 2 : 1;
            if (delayMode == 2 && recording.hookMode == 8) {
                SetDeviceSelectEnabled(false, false);
            }
        }
        StartMacroRecording(delayMode, recording.hookMode);
        return;
    }
    using Insert = void (CMacroControlUI::*)();
    // The second insert is null for a lone press or release. A click item runs two inserts, the
    // press first, so that its release follows in the macro.
    static const std::pair<const wchar_t*, std::pair<Insert, Insert>> kInserts[] = {
        {L"left_down", {&CMacroControlUI::InsertLeftDown, nullptr}},
        {L"left_up", {&CMacroControlUI::InsertLeftUp, nullptr}},
        {L"right_down", {&CMacroControlUI::InsertRightDown, nullptr}},
        {L"right_up", {&CMacroControlUI::InsertRightUp, nullptr}},
        {L"middle_down", {&CMacroControlUI::InsertMiddleDown, nullptr}},
        {L"middle_up", {&CMacroControlUI::InsertMiddleUp, nullptr}},
        {L"forward_down", {&CMacroControlUI::InsertForwardDown, nullptr}},
        {L"forward_up", {&CMacroControlUI::InsertForwardUp, nullptr}},
        {L"back_down", {&CMacroControlUI::InsertBackDown, nullptr}},
        {L"back_up", {&CMacroControlUI::InsertBackUp, nullptr}},
        {L"left_click", {&CMacroControlUI::InsertLeftDown, &CMacroControlUI::InsertLeftUp}},
        {L"right_click", {&CMacroControlUI::InsertRightDown, &CMacroControlUI::InsertRightUp}},
        {L"middle_click", {&CMacroControlUI::InsertMiddleDown, &CMacroControlUI::InsertMiddleUp}},
        {L"forward_click", {&CMacroControlUI::InsertForwardDown, &CMacroControlUI::InsertForwardUp}},
        {L"back_click", {&CMacroControlUI::InsertBackDown, &CMacroControlUI::InsertBackUp}},
    };
    for (const auto& [item, inserts] : kInserts) {
        if (Same(name, item)) {
            (panel->*inserts.first)();
            if (inserts.second) {
                (panel->*inserts.second)();
            }
            // Saved once after both inserts, so a click is never stored as a press without its
            // release.
            SaveMacro();
            return;
        }
    }
}

// ---- Keys ----

void CMainWnd::SetDeviceSelectEnabled(bool alsoLists, bool state) {
    // state is true when nothing waits to be sent. The save buttons always take the opposite
    // value, while the device bar and profile list follow it only with alsoLists. So (false,
    // false) marks a pending edit and leaves the lists usable, (false, true) clears the mark, and
    // (true, false) locks the lists for a recording.
    if (alsoLists) {
        if (CControlUI* bar = m_pm.FindControl(L"device_select_layout")) {
            bar->SetEnabled(state);
        }
        if (CDeviceProfileUI* list = CurrentProfileList()) {
            list->SetEnabled(state);
        }
    }
    if (CKeySetControlUI* keys = CurrentKeySetPanel()) {
        keys->EnableSaveButtons(!state);
    }
    // Remembers the last state even when the lists were not touched, so IsDeviceSelectEnabled() is
    // also false during a pending key edit.
    m_bDeviceSelectEnabled = state;
}

bool CMainWnd::IsDeviceSelectEnabled() const {
    return m_bDeviceSelectEnabled;
}

// Puts the function shown in the panel on the page's selected key. Only the page changes here; the
// device and the profile file follow with SendKeysAndMacros.
void CMainWnd::ApplyKeyFunction() {
    if (CKeySetControlUI* keys = CurrentKeySetPanel()) {
        const KeyListEntry entry = keys->GetKeyFunction();
        if (auto* mouse = dynamic_cast<CTessaronMouseDevice*>(GetCurrentDevice())) {
            // The copy for Cancel is made before the first change only. After three edits in a row
            // it still holds the keys from before the first one; copying each time would let
            // Cancel undo just the last. A copy that belongs to another mouse page is replaced.
            if (!m_keysBeforeEdit || m_pKeysBeforeEditOf != mouse) {
                m_keysBeforeEdit = mouse->GetKeyList();
                m_pKeysBeforeEditOf = mouse;
            }
            mouse->SetSelectedKeyAssignment(entry);
            mouse->RefreshKeyInfoTexts();
        } else if (CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard()) {
            keyboard->SetSelectedKeyAssignment(entry);
            keyboard->UpdateKeyTexts();
        }
    }
    SetDeviceSelectEnabled(false, false);
}

void CMainWnd::OnKeyFunctionSelected() {
    CKeySetControlUI* keys = CurrentKeySetPanel();
    if (!keys) {
        return;
    }
    // The tab is chosen by the function's id and not by its row, so the order of the list may
    // differ from that of the tabs.
    const int id = keys->GetFunctionIdAt(keys->GetFunctionSel());
    keys->SelectFunctionTab(id);
    // A keyboard function starts empty, with no key text and no modifier (-1), so that nothing of
    // the previously shown key is carried into the new one.
    if (id == KEYSET_FUNCTION_KEYBOARD) {
        keys->SetKeyboardKeyText(L"");
        keys->SetModifierIndex(-1);
    }
}

void CMainWnd::OnMacroRunModeSelected() {
    if (CKeySetControlUI* keys = CurrentKeySetPanel()) {
        // The repeat count makes sense for one run mode only; picking any other row hides its
        // layout again.
        keys->ShowMacroCycleLayout(keys->GetMacroModeSel() == kKeySetMacroRepeatRow);
    }
}

void CMainWnd::SelectKeyModifier(int index) {
    if (CKeySetControlUI* keys = CurrentKeySetPanel()) {
        keys->SetModifierIndex(index);
    }
    // A modifier takes effect at once, without waiting for the save button, though it still has to
    // be sent.
    ApplyKeyFunction();
}

void CMainWnd::RestoreDefaultKeyFunction() {
    if (CKeySetControlUI* keys = CurrentKeySetPanel()) {
        keys->ShowDefaultFunction();
        // A keyboard gets the default function assigned and sent straight away. On a mouse page it
        // is only shown in the panel, and the key list stays as it was until ApplyKeyFunction
        // runs.
        if (IsKeyboardPage(GetCurrentDevice())) {
            ApplyKeyFunction();
            SendKeysAndMacros();
        }
    }
    SetDeviceSelectEnabled(false, false);
}

void CMainWnd::CancelKeyFunction() {
    // The keys go back to what they were before the edit, and the panel shows the selected
    // key's function again.
    auto* mouse = dynamic_cast<CTessaronMouseDevice*>(GetCurrentDevice());
    // The owner is compared as well, so keys copied from one mouse page are never put into
    // another; they are simply forgotten below.
    if (mouse && m_keysBeforeEdit && m_pKeysBeforeEditOf == mouse) {
        mouse->SetKeyList(*m_keysBeforeEdit);
        mouse->RefreshKeyInfoTexts();
    }
    ForgetKeysBeforeEdit();
    if (CKeySetControlUI* keys = CurrentKeySetPanel()) {
        const int selected = mouse ? mouse->GetSelectedKey() : -1;
        // Read after the keys were put back, so the panel shows the restored function and not the
        // one being cancelled.
        const std::vector<KeyListEntry> list = mouse ? mouse->GetKeyList() : std::vector<KeyListEntry>{};
        // No selected key (-1) or an index past the end of the list falls back to
        // ShowCurrentFunction(). A page that is no mouse always goes that way, because its index
        // is -1 and its list empty.
        if (selected >= 0 && selected < static_cast<int>(list.size())) {
            keys->SetKeyFunction(list[static_cast<size_t>(selected)]);
        } else {
            keys->ShowCurrentFunction();
        }
    }
    SetDeviceSelectEnabled(false, true);
}

void CMainWnd::ForgetKeysBeforeEdit() {
    // The copy and the page it came from are cleared together, since ApplyKeyFunction and
    // CancelKeyFunction judge the one by the other.
    m_keysBeforeEdit.reset();
    m_pKeysBeforeEditOf = nullptr;
}

void CMainWnd::NoticeMacroOverflow(int bytes) {
    std::wstring format = L"message_text_16";
    // The str_test control serves to turn the text id into the displayed text: it is told that its
    // text is a resource, given the id and read back. Without the control the id itself stands in
    // as the format.
    if (CControlUI* probe = m_pm.FindControl(L"str_test")) {
        probe->SetResourceText(true);
        probe->SetText(L"message_text_16");
        format = probe->GetText();
    }
    const std::wstring text = FormatMacroOverflowText(format, bytes);
    // The text is already complete here, so the fifth argument is 0, where the members that pass a
    // text id give 1.
    ShowMessageBox(m_hWnd, nullptr, text.c_str(), GetDpi(), 0, kMsgConfirmOnly);
}

// 0 when the key list went out; the notices otherwise (-1 also lets the caller go on).
int CMainWnd::SendMacrosOf(CTessaronUSBDevice* device) {
    // The device must not be null. A result of 120 shows the overflow notice with 120 bytes, and
    // -1 shows message_text_7; the value is returned so that the caller can decide whether the
    // keys may follow.
    const int result = device->SendMacros(device->GetMacroList());
    if (result > 0) {
        NoticeMacroOverflow(result);
    } else if (result == -1) {
        NoticeText(L"message_text_7", true);
    }
    return result;
}

void CMainWnd::SendKeysAndMacros() {
    if (CTessaronUSBDevice* device = GetCurrentDevice()) {
        const int result = SendMacrosOf(device);
        // On an overflow the edit stays pending: the keys before the edit are kept and the save
        // buttons are left as they are, so Cancel still works and the send can be repeated.
        if (result > 0) {
            return;
        }
        // Macros go first and the keys follow only if they arrived, as keys may refer to macros.
        // The profile is saved at the same point, so the file gets the keys that were sent.
        if (result == 0) {
            device->SendCurrentKeyList(0);
            device->SaveProfile();
        }
        if (auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device)) {
            mouse->RefreshKeyButtons();
        } else if (CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard()) {
            keyboard->RefreshKeyButtons();
        }
    }
    ForgetKeysBeforeEdit();
    SetDeviceSelectEnabled(false, true);
}

void CMainWnd::SelectDeviceKey(int index) {
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (device && device->GetFunctionPage() == 1) {
        // The lighting page paints the clicked key in the custom colour mode.
        if (CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard()) {
            keyboard->SetCustomKeyColour(index);
        }
        return;
    }
    // Key selection belongs to function page 2; clicks on any other page end here, and so does a
    // click without a device, which passed the test above.
    if (!device || device->GetFunctionPage() != 2) {
        return;
    }
    CJsonFile json;
    // Without a readable profile file no key is selected.
    if (json.ReadJsonFile(device->GetProfilePath()).isNull()) {
        return;
    }
    // The last key with the left button keeps it, so the mouse can still click.
    if (auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device)) {
        // If only key 0 carries the left button, a click on key 0 shows the notice and the
        // selection stays; once a second key carries it too, key 0 can be selected again.
        if (IsOnlyLeftButtonKey(mouse->GetKeyList(), index)) {
            NoticeText(L"message_text_6", true);
            return;
        }
    }
    device->SelectKey(index);
}

void CMainWnd::OnHookSingleKey(WPARAM, LPARAM lParam) {
    const auto* record = reinterpret_cast<const platform::input::KeyHookRecord*>(lParam);
    if (!record) {
        return;
    }
    // The flags are needed beside the scan code because two keys can share one: on Windows left
    // and right Ctrl differ only in the extended flag. A key that is not found leaves the panel
    // and the assignment as they are.
    const std::optional<CapturedKey> key = FindCapturedKey(record->scanCode, record->flags);
    if (!key) {
        return;
    }
    if (CKeySetControlUI* keys = CurrentKeySetPanel()) {
        ApplyCapturedKey(*keys, *key);
    }
    ApplyKeyFunction();
}

void CMainWnd::ResetDeviceToDefaults() {
    ConfirmAndResetToDefaults();
}

// False means that the user declined and nothing was touched. After consent it is true even
// without a page, so the caller's follow-up work runs in that case as well.
bool CMainWnd::ConfirmAndResetToDefaults() {
    if (AskOverMain(L"message_text_22") != 1) {
        return false;
    }
    if (CTessaronUSBDevice* device = GetCurrentDevice()) {
        // The page is reset before anything is sent, so the key list and the settings that go out
        // are the defaults. The macros are not sent here; ResetDevicePage does that.
        device->ResetToDefaults();
        device->SendCurrentKeyList(0);
        device->SendDeviceSettings(0, 0, 1, GetScreenWidth(), GetScreenHeight());
    }
    return true;
}

void CMainWnd::ResetDevicePage() {
    // The copy holds keys from before the reset, and a later Cancel would bring them back.
    ForgetKeysBeforeEdit();
    DeleteColorPaletteFile();
    CTessaronUSBDevice* device = GetCurrentDevice();
    if (device) {
        device->RefreshFromProfile();
        device->SendDeviceSettings(0, 0, 1, GetScreenWidth(), GetScreenHeight());
        ResetAudioStyleSet();
        CKeySetControlUI* keys = CurrentKeySetPanel();
        if (IsKeyboardPage(device) || IsMousePage(device)) {
            if (keys && IsKeyboardPage(device)) {
                keys->ShowKeySetLayout(false);
            }
            // Any result but 0 stops here, -1 included. The key list is not sent, the key buttons
            // are not reset and the save buttons keep their state.
            if (SendMacrosOf(device) != 0) {
                return;
            }
            device->SendCurrentKeyList(0);
            if (CTessaronKeyboardDevice* keyboard = GetCurrentKeyboard()) {
                keyboard->SendCustomKeyColours();
                keyboard->ResetKeyButtons();
            }
            // The mouse panel is put back only after the macros went out, while the keyboard's
            // layout was already hidden before the send.
            if (keys && IsMousePage(device)) {
                keys->ShowKeySetLayout(false);
                keys->ResetInputs();
            }
            if (auto* mouse = dynamic_cast<CTessaronMouseDevice*>(device)) {
                mouse->ResetKeyButtons();
            }
        }
    }
    // Reached by pages without macros, and without a page, as well as after a complete reset:
    // nothing is waiting to be sent, so the save buttons go off.
    SetDeviceSelectEnabled(false, true);
}
