/*
 * Manages a device's list of profiles: a combo box on screen, a list file in the device folder and
 * one document per profile, named by its id. Operations read the list file again, check it against
 * the combo where a combo row serves as list index, then write files before or along with the
 * controls. m_ProfileList keeps the list last used and m_SelectedUUID the id of the selected
 * profile. Folders and device kind must be set before InitProfileList, which creates a first
 * profile when there is none, fills the combo and adapts the option tabs to the device.
 */
#include "ondrel/device_model/DeviceProfileUI.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "ondrel/device_io/DeviceKind.h"
#include "ondrel/device_model/TextConversions.h"
#include "ondrel/device_model/TimeId.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/JsonText.h"
#include "platform/ui/CComboExUI.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CControlFactory.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/UiText.h"

using platform::ui::CComboExUI;
using platform::ui::CComboUI;
using platform::ui::CControlUI;
using platform::ui::CEditUI;
using platform::ui::COptionUI;

namespace {

// The content is JSON despite the extension: it is read and written through m_JsonFile like the
// profiles.
constexpr const wchar_t* kListFileName = L"ProfileList.ini";
constexpr const wchar_t* kProfileExtension = L".Json";
constexpr int kComboRowHeight = 30;

// The option tabs in the order of their positions below; SelectOptionTab's mode picks one.
constexpr const wchar_t* kOptionTabNames[CDeviceProfileUI::kOptionTabCount] = {
    L"cursor_Op_tab", L"macro_Op_tab", L"system_Op_tab",     L"key_Op_tab",
    L"deng_Op_tab",   L"6533_voice_Op_tab", L"magic_Op_tab", L"About_Op_tab",
    L"Virtual7.1_Op_tab"};
// The values index kOptionTabNames and m_pOptionTabs, so a new tab needs the same place in both
// lists. kLighting is 4 and stands for "deng_Op_tab".
enum OptionTab { kCursor, kMacro, kSystem, kKey, kLighting, kVoice, kMagic, kAbout, kVirtual71 };

// The tab a mode selects; -1 clears them all; -2 leaves them as they are.
int TabOfMode(int mode) {
    switch (mode) {
        case 1: return kLighting;
        case 2: return kKey;
        case 3: return kMacro;
        case 4: return kSystem;
        case 5: return kCursor;
        case 6: return kVoice;
        case 7: return kMagic;
        // Differs from an unknown mode: 8 keeps the tab that is selected, while 0 or 11 reaches
        // the default and clears them all.
        case 8: return -2;
        case 9: return kAbout;
        case 10: return kVirtual71;
        default: return -1;
    }
}

bool IsEntryShape(const Json::Value& entry) {
    // isObject has to come first, because jsoncpp allows access by name only on an object or null.
    return entry.isObject() && entry["profilename"].isString() && entry["profileUUID"].isString();
}

// A list file is used only in the shape this control writes: an object whose "profilelist"
// is an array of entries with a text name and a text id. Anything else counts as missing.
bool IsListShape(const Json::Value& list) {
    // An empty "profilelist" passes, so callers that need an entry test for that themselves.
    if (!list.isObject() || !list["profilelist"].isArray()) {
        return false;
    }
    for (const Json::Value& entry : list["profilelist"]) {
        if (!IsEntryShape(entry)) {
            return false;
        }
    }
    return true;
}

// "profileselect" as an index into the list; a missing or out-of-range value selects 0.
int SelectedIndexOf(const Json::Value& list) {
    const int count = static_cast<int>(list["profilelist"].size());
    // With three entries the values 0 to 2 are taken as they are, and a stored 7 gives 0.
    return static_cast<int>(platform::JsonIntegerOr(list["profileselect"], 0, count - 1, 0));
}

std::string IdOf(const Json::Value& list, int index) {
    // Returns the text as stored, without checking its shape. GetProfilePathOf makes that check
    // before the id becomes a path.
    return list["profilelist"][index]["profileUUID"].asString();
}

// The id a page builds its profile path from: empty for an id that is not a time id, so a
// tampered entry cannot steer the page's profile file out of the device folder.
std::wstring SelectableIdOf(const Json::Value& list, int index) {
    const std::string id = IdOf(list, index);
    if (!IsTimeIdShape(id)) {
        platform::DebugOutputW(L"profile list: selected entry has no valid id\n");
        return {};
    }
    return Utf8ToUi(id);
}

std::wstring NameOf(const Json::Value& list, int index) {
    return Utf8ToUi(list["profilelist"][index]["profilename"].asString());
}

// The name and the id are what IsEntryShape asks for; the two link members get fixed starting
// values.
Json::Value NewEntry(const std::wstring& name, const std::string& id) {
    Json::Value entry(Json::objectValue);
    entry["profilename"] = WideToUtf8(name);
    entry["profileUUID"] = id;
    entry["profileislink"] = 0;
    entry["profilelinkmame"] = "";
    return entry;
}

void RemoveFile(const std::wstring& path) {
    // The error is dropped on purpose: a file that is already gone is as good as removed, and no
    // caller depends on the result.
    std::error_code ignored;
    std::filesystem::remove(platform::PathFromWide(path), ignored);
}

}  // namespace

CDeviceProfileUI::~CDeviceProfileUI() = default;

CControlUI* CDeviceProfileUI::CreateControl() { return new CDeviceProfileUI(); }

void CDeviceProfileUI::RegisterControl() {
    platform::ui::CControlFactory::GetInstance().RegistControl(L"CDeviceProfileUI",
                                                               &CDeviceProfileUI::CreateControl);
}

// InitProfileList chooses the tabs by this kind and ResetProfile decides by it whether equalisers
// are kept, so set it before either runs.
void CDeviceProfileUI::SetDeviceKind(int kind) { m_DeviceKind = kind; }

void CDeviceProfileUI::SetFolders(std::wstring deviceFolder, std::wstring defaultProfilePath) {
    if (!deviceFolder.empty() && deviceFolder.back() != L'\\' && deviceFolder.back() != L'/') {
        deviceFolder += L'\\';
    }
    m_DeviceFolder = std::move(deviceFolder);
    m_DefaultProfilePath = std::move(defaultProfilePath);
}

std::wstring CDeviceProfileUI::GetListPath() const { return m_DeviceFolder + kListFileName; }

// Each profile path in the device folder is built here, so the id check covers them all. An empty
// result means there is no file to touch, and callers must test for it before reading or writing.
std::wstring CDeviceProfileUI::GetProfilePathOf(const std::string& id) const {
    if (m_DeviceFolder.empty() || !IsTimeIdShape(id)) {
        return {};
    }
    return m_DeviceFolder + Utf8ToUi(id) + kProfileExtension;
}

CComboUI* CDeviceProfileUI::Combo() {
    // Found once and then kept. While the control is missing, or is of another type, the result is
    // null and the next call searches again; the other control getters work the same way.
    if (!m_pCombo) {
        m_pCombo = dynamic_cast<CComboUI*>(FindSubControl(L"device_profile_combo"));
    }
    return m_pCombo;
}

CEditUI* CDeviceProfileUI::NameEdit() {
    if (!m_pNameEdit) {
        m_pNameEdit = dynamic_cast<CEditUI*>(FindSubControl(L"device_profile_name_edit"));
    }
    return m_pNameEdit;
}

CControlUI* CDeviceProfileUI::MenuLayout() {
    if (!m_pMenuLayout) {
        m_pMenuLayout = FindSubControl(L"profile_menu_layout");
    }
    return m_pMenuLayout;
}

COptionUI* CDeviceProfileUI::OptionTab(int position) {
    // The position is not checked here; callers pass an OptionTab value or a loop index below
    // kOptionTabCount.
    if (!m_pOptionTabs[position]) {
        m_pOptionTabs[position] = dynamic_cast<COptionUI*>(FindSubControl(kOptionTabNames[position]));
    }
    return m_pOptionTabs[position];
}

// Reads the file at each call, so changes made by others are seen. Null stands for missing as well
// as for a wrong shape, and a list that is not null has entries with text names and ids.
Json::Value CDeviceProfileUI::ReadList() const {
    Json::Value list = m_JsonFile.ReadJsonFile(GetListPath());
    if (!IsListShape(list)) {
        if (!list.isNull()) {
            platform::DebugOutputW(L"profile list: not a profile list, taken as missing\n");
        }
        return Json::Value();
    }
    return list;
}

bool CDeviceProfileUI::WriteList(const Json::Value& list) const {
    // Without a folder the list path would be the bare file name, and the list would land in the
    // current directory.
    if (m_DeviceFolder.empty()) {
        return false;
    }
    if (m_JsonFile.WriteJsonFile(GetListPath(), list) != 0) {
        platform::DebugOutputW(L"profile list: write failed\n");
        return false;
    }
    return true;
}

Json::Value CDeviceProfileUI::AsProfileDocument(Json::Value document) {
    // The two keys are set on an object only; a default profile of another shape is replaced.
    return document.isObject() ? document : Json::Value(Json::objectValue);
}

// Only appends, so callers clear the combo first. Rows go in list order without gaps, because a
// row's position is used as the index of its entry.
void CDeviceProfileUI::FillCombo(const Json::Value& list, bool relayout) {
    CComboUI* combo = Combo();
    if (!combo || !list.isObject()) {
        return;
    }
    const int count = static_cast<int>(list["profilelist"].size());
    for (int i = 0; i < count; ++i) {
        auto* row = new platform::ui::CListLabelElementUI();
        const std::wstring name = NameOf(list, i);
        row->SetFixedHeight(kComboRowHeight);
        row->SetText(name);
        row->SetUserData(name);
        combo->Add(row);
        if (relayout) {
            combo->NeedUpdate();
        }
    }
}

// Guards the operations that use a combo row as an index into the list just read. If the combo
// shows A, B and the file holds A, C, row 1 would mean the wrong profile; the combo is reloaded
// and false tells the caller to drop the action.
bool CDeviceProfileUI::ComboInStep(const Json::Value& list) {
    CComboUI* combo = Combo();
    if (!combo) {
        return false;
    }
    const int count = list.isObject() ? static_cast<int>(list["profilelist"].size()) : 0;
    // Counts are compared first, so GetItemAt is not asked for a row the combo lacks.
    bool inStep = combo->GetCount() == count;
    for (int i = 0; inStep && i < count; ++i) {
        inStep = combo->GetItemAt(i)->GetText() == NameOf(list, i);
    }
    if (!inStep) {
        platform::DebugOutputW(L"profile list: the file changed under the combo, reloaded\n");
        ReloadProfileList();
    }
    return inStep;
}

bool CDeviceProfileUI::IsNameTaken(const Json::Value& list, const std::wstring& name,
                                   int exceptIndex) {
    const int count = static_cast<int>(list["profilelist"].size());
    for (int i = 0; i < count; ++i) {
        // exceptIndex lets RenameProfile leave out the entry being renamed, so it may keep its own
        // name; -1 leaves out none.
        if (i != exceptIndex && platform::ui::IEquals(NameOf(list, i), name)) {
            return true;
        }
    }
    return false;
}

// An id counts as taken when the list holds it or when a file of that name lies in the folder. The
// second test keeps a profile file the list does not mention from being overwritten.
std::string CDeviceProfileUI::NewProfileId(const Json::Value& list) const {
    return UniqueTimeId(m_JsonFile.MakeTimeId(), [&](const std::string& id) {
        for (const Json::Value& entry : list["profilelist"]) {
            if (entry["profileUUID"].asString() == id) {
                return true;
            }
        }
        std::error_code ignored;
        return std::filesystem::exists(platform::PathFromWide(GetProfilePathOf(id)), ignored);
    });
}

// Writes the profile file first, then the list, then adds the combo row. A failure on the way
// removes the new file and leaves list and combo as they were, so the list does not name a profile
// that was never written. Callers have already checked that the combo exists and matches the list.
bool CDeviceProfileUI::AppendProfile(Json::Value list, const std::wstring& name,
                                     Json::Value document) {
    const std::string id = NewProfileId(list);
    const std::wstring path = GetProfilePathOf(id);
    // Empty when no device folder is set; nothing has been written at this point.
    if (path.empty()) {
        return false;
    }
    document = AsProfileDocument(std::move(document));
    // Overwrites the name and id that came with a copied or imported document, so two profiles
    // never share an id by way of their content.
    document["profilename"] = WideToUtf8(name);
    document["profileUUID"] = id;
    if (m_JsonFile.WriteJsonFile(path, document) != 0) {
        platform::DebugOutputW(L"profile list: new profile file not written\n");
        // A failed write may leave part of a file behind.
        RemoveFile(path);
        return false;
    }
    list["profilelist"].append(NewEntry(name, id));
    if (!WriteList(list)) {
        RemoveFile(path);
        return false;
    }
    auto* row = new platform::ui::CListLabelElementUI();
    row->SetFixedHeight(kComboRowHeight);
    row->SetText(name);
    row->SetUserData(name);
    // Entry and row are both added at the end, which keeps row and list index equal. The selection
    // does not move.
    Combo()->Add(row);
    m_ProfileList = list;
    return true;
}

void CDeviceProfileUI::InitProfileList() {
    Json::Value list = m_JsonFile.ReadJsonFile(GetListPath());
    // The shape test runs first, as access by name needs an object. A list without entries is
    // treated like a missing one, since there would be nothing to select.
    if (!IsListShape(list) || list["profilelist"].empty()) {
        // Missing, empty or not a list: a new list with one profile. Other members of a list
        // object stay as they were.
        if (!list.isObject()) {
            list = Json::Value(Json::objectValue);
        }
        // The old entries are about to be dropped, so an empty object is passed. Files in the
        // folder are still checked, and leftover profiles are not overwritten.
        const std::string id = NewProfileId(Json::Value(Json::objectValue));
        list["profilelist"] = Json::Value(Json::arrayValue);
        list["profilelist"].append(NewEntry(L"Profile1", id));
        list["profileselect"] = 0;
        WriteList(list);
        // An unreadable default profile gives an object with just the name and the id set below.
        Json::Value document = AsProfileDocument(m_JsonFile.ReadJsonFile(m_DefaultProfilePath));
        document["profilename"] = "Profile1";
        document["profileUUID"] = id;
        const std::wstring path = GetProfilePathOf(id);
        if (!path.empty()) {
            m_JsonFile.WriteJsonFile(path, document);
        }
    }
    m_ProfileList = list;
    CComboUI* combo = Combo();
    if (!combo) {
        return;
    }
    // Lets the method run again without doubling the rows.
    combo->RemoveAll();
    FillCombo(list, false);
    // No notification is asked for. The call also stores the index, so an invalid "profileselect"
    // in the file is corrected.
    SelectProfile(SelectedIndexOf(list), false);

    std::vector<int> hidden;
    std::vector<int> shown;
    const std::vector<int> padTabs = {kCursor, kMacro, kSystem, kKey};
    // A keyboard loses only the cursor tab; a mouse pad or hub loses cursor, macro, system and
    // key. A headset loses those four too and gets voice, magic and virtual 7.1. A kind not listed
    // keeps the tabs as they are.
    switch (m_DeviceKind) {
        case DEVICE_KIND_KEYBOARD: hidden = {kCursor}; break;
        case DEVICE_KIND_MOUSEPAD:
        case DEVICE_KIND_HUB: hidden = padTabs; break;
        case 4: hidden = {kCursor, kMacro, kKey}; break;
        case DEVICE_KIND_HEADSET:
            hidden = padTabs;
            shown = {kVoice, kMagic, kVirtual71};
            break;
        default: break;
    }
    for (int tab : hidden) {
        // A tab that is absent is skipped by itself, unlike in SelectOptionTab, where one absent
        // tab stops the whole change.
        if (COptionUI* option = OptionTab(tab)) {
            option->SetVisible(false);
        }
    }
    for (int tab : shown) {
        if (COptionUI* option = OptionTab(tab)) {
            option->SetVisible(true);
        }
    }
}

void CDeviceProfileUI::SelectOptionTab(int mode) {
    for (int i = 0; i < kOptionTabCount; ++i) {
        // All tabs are looked up before any is changed, so a layout that lacks one is left alone
        // rather than half switched.
        if (!OptionTab(i)) {
            return;
        }
    }
    const int chosen = TabOfMode(mode);
    if (chosen == -2) {
        return;
    }
    for (int i = 0; i < kOptionTabCount; ++i) {
        // With -1 no position matches, so each tab is deselected.
        OptionTab(i)->Selected(i == chosen, false);
    }
}

// Refreshes only m_SelectedUUID from the file and leaves the combo alone. With a missing or empty
// list the former id stays.
void CDeviceProfileUI::ReadSelectedProfile() {
    const Json::Value list = ReadList();
    if (!list.isNull() && !list["profilelist"].empty()) {
        m_SelectedUUID = SelectableIdOf(list, SelectedIndexOf(list));
    }
}

void CDeviceProfileUI::ReloadProfileList() {
    m_ProfileList = ReadList();
    CComboUI* combo = Combo();
    if (!combo) {
        return;
    }
    // Cleared before the list is judged, so a missing or broken list leaves an empty combo and no
    // stale rows.
    combo->RemoveAll();
    if (m_ProfileList.isNull() || m_ProfileList["profilelist"].empty()) {
        return;
    }
    FillCombo(m_ProfileList, true);
    const int selected = SelectedIndexOf(m_ProfileList);
    m_SelectedUUID = SelectableIdOf(m_ProfileList, selected);
    // SelectProfile does not call ComboInStep, so a reload started from there cannot start
    // another.
    SelectProfile(selected, false);
}

// Brings combo, name field, list file and m_SelectedUUID to the same profile. An index outside the
// list selects 0; without a combo or a usable list nothing changes.
void CDeviceProfileUI::SelectProfile(int index, bool notify) {
    CComboUI* combo = Combo();
    if (!combo) {
        return;
    }
    Json::Value list = ReadList();
    if (list.isNull() || list["profilelist"].empty()) {
        return;
    }
    const int count = static_cast<int>(list["profilelist"].size());
    if (index < 0 || index >= count) {
        index = 0;
    }
    combo->SelectItem1(index, true, notify);
    if (CControlUI* row = combo->GetItemAt(index)) {
        SetNameEditText(row->GetText());
    }
    // Stored at each selection, so the next InitProfileList starts with this profile.
    list["profileselect"] = index;
    m_SelectedUUID = SelectableIdOf(list, index);
    WriteList(list);
    m_ProfileList = list;
}

int CDeviceProfileUI::GetCurSel() {
    CComboUI* combo = Combo();
    return combo ? combo->GetCurSel() : -1;
}

std::wstring CDeviceProfileUI::GetEditText() {
    // Only the extended combo has an edit field; with a plain one the text is empty.
    auto* combo = dynamic_cast<CComboExUI*>(Combo());
    return combo ? combo->GetEditText() : std::wstring();
}

void CDeviceProfileUI::SetNameEditText(std::wstring name) {
    if (CEditUI* edit = NameEdit()) {
        edit->SetText(name);
    }
}

void CDeviceProfileUI::ShowProfileMenu(bool visible) {
    if (CControlUI* menu = MenuLayout()) {
        menu->SetVisible(visible);
    }
}

bool CDeviceProfileUI::IsProfileMenuVisible() {
    CControlUI* menu = MenuLayout();
    return menu && menu->IsVisible();
}

void CDeviceProfileUI::AddProfile() {
    CComboUI* combo = Combo();
    if (!combo || combo->GetCount() >= kMaxProfiles) {
        return;
    }
    const Json::Value list = ReadList();
    // The limit is tested on the file's list as well as on the combo. ComboInStep must come after
    // the null test, since it would compare against an empty list and reload.
    if (list.isNull() || !ComboInStep(list) || static_cast<int>(list["profilelist"].size()) >= kMaxProfiles) {
        return;
    }
    std::wstring name;
    // Takes the lowest free number: with Profile1 and Profile3 in the list the new name is
    // Profile2.
    for (int n = 1;; ++n) {
        name = L"Profile" + std::to_wstring(n);
        if (!IsNameTaken(list, name, -1)) {
            break;
        }
    }
    AppendProfile(list, name, m_JsonFile.ReadJsonFile(m_DefaultProfilePath));
}

void CDeviceProfileUI::CopyProfile() {
    CComboUI* combo = Combo();
    if (!combo || combo->GetCount() >= kMaxProfiles) {
        return;
    }
    const Json::Value list = ReadList();
    if (list.isNull() || !ComboInStep(list) || static_cast<int>(list["profilelist"].size()) >= kMaxProfiles) {
        return;
    }
    const int selected = combo->GetCurSel();
    if (selected < 0) {
        return;
    }
    // The source's own name is always taken, so at least one suffix is added: "Game" gives "Game
    // copy", and a second copy of it "Game copy copy".
    std::wstring name = combo->GetItemAt(selected)->GetText();
    do {
        name += L" copy";
    } while (IsNameTaken(list, name, -1));
    const std::wstring source = GetProfilePathOf(IdOf(list, selected));
    if (source.empty()) {
        platform::DebugOutputW(L"profile list: copy of a profile without a valid id refused\n");
        return;
    }
    AppendProfile(list, name, m_JsonFile.ReadJsonFile(source));
}

void CDeviceProfileUI::DeleteProfile() {
    CComboUI* combo = Combo();
    // The last remaining profile cannot be deleted, which is why two rows are needed.
    if (!combo || combo->GetCurSel() < 0 || combo->GetCount() < 2) {
        return;
    }
    Json::Value list = ReadList();
    if (list.isNull() || !ComboInStep(list)) {
        return;
    }
    const int selected = combo->GetCurSel();
    // Deleting row 2 selects row 1. Deleting row 0 selects 0 again, which is then the former row
    // 1.
    const int next = selected > 0 ? selected - 1 : 0;
    Json::Value removed;
    list["profilelist"].removeIndex(static_cast<Json::ArrayIndex>(selected), &removed);
    list["profileselect"] = next;
    // Nothing else has changed yet, so after a failed write the file, the combo and the selection
    // still agree.
    if (!WriteList(list)) {
        return;
    }
    // The file goes only after the list no longer names it, only when its id is a time id,
    // and only when no remaining entry names it too (an edited list may hold an id twice).
    const std::string removedId = removed["profileUUID"].asString();
    const std::wstring path = GetProfilePathOf(removedId);
    bool stillNamed = false;
    for (const Json::Value& entry : list["profilelist"]) {
        stillNamed = stillNamed || entry["profileUUID"].asString() == removedId;
    }
    if (path.empty()) {
        platform::DebugOutputW(L"profile list: deleted entry had no valid id; no file removed\n");
    } else if (stillNamed) {
        platform::DebugOutputW(L"profile list: another entry names the deleted entry's file; kept\n");
    } else {
        RemoveFile(path);
    }
    combo->RemoveAt(selected);
    m_ProfileList = list;
    // The selection lands on a profile that exists; its notification lets the page load it.
    m_SelectedUUID = SelectableIdOf(list, next);
    // m_SelectedUUID is set before this call, so a handler of the notification finds the new id.
    combo->SelectItem1(next, false, true);
    if (CControlUI* row = combo->GetItemAt(next)) {
        SetNameEditText(row->GetText());
    }
}

// Returns 1 when renamed, 2 for a blank name and 0 when nothing can be renamed or the name is
// taken. The profile's file is named by its id, so it stays in place; the name is changed in the
// list and inside the document.
int CDeviceProfileUI::RenameProfile(std::wstring name) {
    CComboUI* combo = Combo();
    if (!combo) {
        return 0;
    }
    if (IsBlank(name)) {
        return 2;
    }
    Json::Value list = ReadList();
    const int selected = combo->GetCurSel();
    if (list.isNull() || selected < 0 || !ComboInStep(list)) {
        return 0;
    }
    if (IsNameTaken(list, name, selected)) {
        return 0;
    }
    CControlUI* row = combo->GetItemAt(selected);
    row->SetText(name);
    row->SetUserData(name);
    SetNameEditText(name);
    combo->NeedUpdate();

    list["profilelist"][selected]["profilename"] = WideToUtf8(name);
    WriteList(list);
    m_ProfileList = list;
    const std::wstring path = GetProfilePathOf(IdOf(list, selected));
    if (!path.empty()) {
        Json::Value document = m_JsonFile.ReadJsonFile(path);
        // A document that cannot be read is left alone; writing it here would replace the file by
        // one holding only a name.
        if (document.isObject()) {
            document["profilename"] = WideToUtf8(name);
            m_JsonFile.WriteJsonFile(path, document);
        }
    }
    return 1;
}

// Refused means the list cannot take a profile now; failed means the file, its name or the writing
// was the trouble. The imported profile is added at the end and not selected.
int CDeviceProfileUI::ImportProfile(std::wstring path) {
    CComboUI* combo = Combo();
    if (!combo || combo->GetCount() >= kMaxProfiles) {
        return kTransferRefused;
    }
    const Json::Value list = ReadList();
    if (list.isNull() || !ComboInStep(list) || static_cast<int>(list["profilelist"].size()) >= kMaxProfiles) {
        return kTransferRefused;
    }
    Json::Value document = m_JsonFile.ReadJsonFile(path);
    if (!document.isObject()) {
        platform::DebugOutputW(L"profile import: the file is not a profile document\n");
        return kTransferFailed;
    }
    // The profile is named after the file, not after the "profilename" inside the document.
    const std::wstring base = m_JsonFile.GetFileBaseName(path);
    std::wstring name = base;
    for (int n = 1; IsNameTaken(list, name, -1); ++n) {
        // Suffixes pile up: if "Game" and "Game(1)" are both taken, the result is "Game(1)(2)".
        name += L"(" + std::to_wstring(n) + L")";
    }
    if (IsBlank(name)) {
        platform::DebugOutputW(L"profile import: the file has no name to give the profile\n");
        return kTransferFailed;
    }
    return AppendProfile(list, name, std::move(document)) ? kTransferDone : kTransferFailed;
}

int CDeviceProfileUI::ExportProfile(std::wstring path) {
    const Json::Value list = ReadList();
    CComboUI* combo = Combo();
    // Without a combo the selection stored in the list file decides.
    const int selected = combo ? combo->GetCurSel() : SelectedIndexOf(list);
    if (list.isNull() || selected < 0 || selected >= static_cast<int>(list["profilelist"].size())) {
        return kTransferRefused;
    }
    const std::wstring source = GetProfilePathOf(IdOf(list, selected));
    // An entry without a valid id gives a null document and so ends as a failure below, without a
    // read.
    const Json::Value document = source.empty() ? Json::Value() : m_JsonFile.ReadJsonFile(source);
    if (!document.isObject()) {
        platform::DebugOutputW(L"profile export: the selected profile cannot be read\n");
        return kTransferFailed;
    }
    if (path.empty() || m_JsonFile.WriteJsonFile(path, document) != 0) {
        platform::DebugOutputW(L"profile export: the file cannot be written\n");
        return kTransferFailed;
    }
    return kTransferDone;
}

// Rewrites only the selected profile's file from the default. List, combo and selection stay and
// no notification is sent, so a page showing the profile has to load it again.
void CDeviceProfileUI::ResetProfile() {
    const Json::Value list = ReadList();
    if (list.isNull() || list["profilelist"].empty()) {
        return;
    }
    CComboUI* combo = Combo();
    int selected = combo ? combo->GetCurSel() : SelectedIndexOf(list);
    // A combo row the list does not have falls back to the stored selection.
    if (selected < 0 || selected >= static_cast<int>(list["profilelist"].size())) {
        selected = SelectedIndexOf(list);
    }
    const std::string id = IdOf(list, selected);
    const std::wstring path = GetProfilePathOf(id);
    if (path.empty()) {
        platform::DebugOutputW(L"profile reset: the selected entry has no valid id\n");
        return;
    }
    Json::Value document = AsProfileDocument(m_JsonFile.ReadJsonFile(m_DefaultProfilePath));
    // Name and id come from the list, so the reset file still matches its entry.
    document["profilename"] = list["profilelist"][selected]["profilename"];
    document["profileUUID"] = id;
    if (m_DeviceKind == DEVICE_KIND_HEADSET) {
        // The user's own equalisers survive a reset of the headset's profile.
        const Json::Value current = m_JsonFile.ReadJsonFile(path);
        // Read before the file is overwritten below. The pointer leads into current and is null
        // unless "Device" is an array whose first element is an object.
        const Json::Value* device = current.isObject() && current["Device"].isArray() &&
                                            current["Device"][0].isObject()
                                        ? &current["Device"][0]
                                        : nullptr;
        // Null may stay, because jsoncpp turns it into an array or object on first access; another
        // type has to be replaced before it is indexed.
        if (!document["Device"].isArray() && !document["Device"].isNull()) {
            document["Device"] = Json::Value(Json::arrayValue);
        }
        if (!document["Device"][0].isObject() && !document["Device"][0].isNull()) {
            document["Device"][0] = Json::Value(Json::objectValue);
        }
        for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
            // A key the user's profile lacks keeps the default profile's value.
            if (device && !(*device)[key].isNull()) {
                document["Device"][0][key] = (*device)[key];
            }
        }
    }
    m_JsonFile.WriteJsonFile(path, document);
}

int CDeviceProfileUI::GetProfileCount() {
    // Keeps the list just read for GetProfilePathAt, so a loop over the indexes sees one
    // unchanging list even if the file is rewritten meanwhile. Call this first.
    m_ScanList = ReadList();
    return m_ScanList.isNull() ? 0 : static_cast<int>(m_ScanList["profilelist"].size());
}

std::wstring CDeviceProfileUI::GetProfilePathAt(int index) {
    // Before the first GetProfileCount the kept list is null and the path empty. An entry with an
    // invalid id gives an empty path too, so callers should skip empty results and not stop at
    // them.
    if (m_ScanList.isNull() || index < 0 ||
        index >= static_cast<int>(m_ScanList["profilelist"].size())) {
        return {};
    }
    return GetProfilePathOf(IdOf(m_ScanList, index));
}
