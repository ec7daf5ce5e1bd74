#pragma once
// The profile bar of a device page: a combo of the device kind's profiles, the selected
// profile's name, the profile menu and the page's option tabs. It owns the device folder's
// "ProfileList.ini" and every operation on whole profile files: first-use creation, select,
// new, copy, delete, rename, import, export and reset. The profile document inside a file is
// the profile data's; this control copies whole documents and sets "profilename" and
// "profileUUID" only.
//
// Combo row i and "profilelist"[i] are the same profile. Every operation that changes the list
// first checks that the combo is in step with the file and, when it is not (another page of
// the kind changed the file), reloads the combo instead of acting on a stale position.
//
// Nothing read from the folder is trusted: a list that is not the expected shape counts as
// missing, "profileselect" outside the list selects entry 0, and an id without the time-id
// shape is never used as a file name, so no operation reads, writes or deletes a file outside
// the device folder.
//
// UI thread only. SetDeviceKind and SetFolders come first, InitProfileList before any operation
// that uses the list.

#include <json/value.h>

#include <string>

#include "ondrel/device_model/JsonFile.h"
#include "platform/ui/CHorizontalLayoutUI.h"

namespace platform::ui {
class CComboUI;
class CEditUI;
class COptionUI;
}  // namespace platform::ui

class CDeviceProfileUI : public platform::ui::CHorizontalLayoutUI {
public:
    static constexpr int kMaxProfiles = 50;
    static constexpr int kOptionTabCount = 9;

    // Results of ImportProfile and ExportProfile.
    static constexpr int kTransferDone = 1;
    static constexpr int kTransferRefused = 0;  // no combo, a full list or no selection
    static constexpr int kTransferFailed = -1;  // unreadable source or failed write; nothing kept

    CDeviceProfileUI() = default;
    ~CDeviceProfileUI() override;

    static platform::ui::CControlUI* CreateControl();
    // Registers the control with the toolkit's factory as "CDeviceProfileUI" (layout tag
    // "DeviceProfile").
    static void RegisterControl();

    void SetDeviceKind(int kind);
    // The device folder ends in a backslash (one is added when missing).
    void SetFolders(std::wstring deviceFolder, std::wstring defaultProfilePath);
    void InitProfileList();
    // 1 lighting, 2 keys, 3 macros, 4 system, 5 cursor, 6 voice, 7 magic, 9 about, 10 virtual
    // 7.1; 8 changes nothing; any other mode clears all nine. Nothing changes when one of the
    // nine tabs is missing.
    void SelectOptionTab(int mode);
    std::wstring GetSelectedUUID() const { return m_SelectedUUID; }
    void ReadSelectedProfile();
    void ReloadProfileList();
    void SelectProfile(int index, bool notify);
    int GetCurSel();
    std::wstring GetEditText();
    void SetNameEditText(std::wstring name);
    void ShowProfileMenu(bool visible);
    bool IsProfileMenuVisible();

    void AddProfile();
    void CopyProfile();
    void DeleteProfile();
    // 1 renamed, 0 the name is another profile's (letter case ignored) or there is no combo,
    // 2 the name is blank.
    int RenameProfile(std::wstring name);
    // kTransfer* results: a failure leaves the list, the combo and every stored profile as they
    // were, so the caller can say so.
    int ImportProfile(std::wstring path);
    int ExportProfile(std::wstring path);
    void ResetProfile();

    int GetProfileCount();
    // Device folder + the entry's id + ".Json"; empty for an index outside the list the last
    // GetProfileCount read, or an id that is not a time id.
    std::wstring GetProfilePathAt(int index);

    std::wstring GetListPath() const;
    // Device folder + id + ".Json"; empty when the id is not a time id.
    std::wstring GetProfilePathOf(const std::string& id) const;

private:
    platform::ui::CComboUI* Combo();
    platform::ui::CEditUI* NameEdit();
    platform::ui::CControlUI* MenuLayout();
    platform::ui::COptionUI* OptionTab(int position);

    // The list file when it has the list's shape, else a null value.
    Json::Value ReadList() const;
    bool WriteList(const Json::Value& list) const;
    // True when the combo rows are the list's entries, in order; otherwise rebuilds the combo
    // from the file and gives false, so the caller stops.
    bool ComboInStep(const Json::Value& list);
    void FillCombo(const Json::Value& list, bool relayout);
    bool IsNameTaken(const Json::Value& list, const std::wstring& name, int exceptIndex);
    std::string NewProfileId(const Json::Value& list) const;
    // Writes the new profile's file, then appends its entry to the list and its combo row. The
    // file goes first and is removed again when the list cannot be written, so a failure
    // leaves no stray entry and no stray file. False when nothing was kept.
    bool AppendProfile(Json::Value list, const std::wstring& name, Json::Value document);
    static Json::Value AsProfileDocument(Json::Value document);

    int m_DeviceKind = 0;
    std::wstring m_DeviceFolder;
    std::wstring m_DefaultProfilePath;
    std::wstring m_SelectedUUID;
    Json::Value m_ProfileList;
    Json::Value m_ScanList;
    CJsonFile m_JsonFile;

    platform::ui::CComboUI* m_pCombo = nullptr;
    platform::ui::CEditUI* m_pNameEdit = nullptr;
    platform::ui::CControlUI* m_pMenuLayout = nullptr;
    platform::ui::COptionUI* m_pOptionTabs[kOptionTabCount] = {};
};
