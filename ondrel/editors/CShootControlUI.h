#pragma once
// The recoil editor of the mouse page: four guns of thirty bullets, one bullet shown at a time
// (horizontal and vertical distance, their directions, and the delay of the vertical move). Each
// gun is one recoil file ("ShootData_" + gun + ".Shoot", see RecoilFile.h) in the device's
// user-data folder; the editor keeps nothing else, so every show and save reads the file again,
// and the mouse page sends the four files to the mouse itself.
//
// Set-up by the mouse page: SetUserFolder, SetDefaultFolder, InitShootData, SelectGun(0),
// SelectBullet(0). Everything else comes from the main window's handlers of the child controls
// (layout "XML\CustomControlXML\ShootControl.xml"). UI thread only.
//
// Files from outside never replace a gun's file unchecked: a reset from a damaged default or an
// import of a file that is damaged, too long or holds values the device cannot keep is refused
// with a message box and leaves the gun's file as it was. Gun and bullet numbers outside the
// ranges name no file. Every write replaces the file whole (never half-written).

#include <string>
#include <vector>

#include "ondrel/device_model/JsonFile.h"
#include "ondrel/editors/RecoilFile.h"
#include "platform/ui/CHorizontalLayoutUI.h"

// The editor's sub-layout, built for the tag "ShootKeySetControlUI" below the editor.
inline constexpr const wchar_t* kShootControlLayout = L"XML\\CustomControlXML\\ShootControl.xml";
// Every name the editor looks up below itself (the gun and bullet options included).
const std::vector<std::wstring>& ShootControlChildNames();

namespace platform::ui {
class CButtonUI;
class CEditUI;
class CLabelUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace platform::ui

class CShootControlUI : public platform::ui::CHorizontalLayoutUI {
public:
    static platform::ui::CControlUI* CreateInstance();
    ~CShootControlUI() override;

    // Folders in the system's form, ending with a backslash.
    void SetUserFolder(std::wstring folder) { m_sUserFolder = std::move(folder); }
    void SetDefaultFolder(std::wstring folder) { m_sDefaultFolder = std::move(folder); }

    // Finds the child controls below the editor and restores every gun file that is missing,
    // empty or not JSON from its default.
    void InitShootData();
    // True when InitShootData found every child; without them the operations skip the missing
    // controls but still read and write the files.
    bool IsReady() const { return m_bReady != 0; }

    // Clamped to 0..3; selects the gun's option and page, keeps the bullet (not shown again).
    void SelectGun(int gun);
    int GetSelectedGun() const { return m_nGun; }
    // Clamped to 0..29; selects the bullet's option, shows its number from 1 and the bullet.
    void SelectBullet(int bullet);
    int GetSelectedBullet() const { return m_nBullet; }
    void SelectPrevBullet() { SelectBullet(m_nBullet - 1); }
    void SelectNextBullet() { SelectBullet(m_nBullet + 1); }

    // Fills the checks and edits from the gun's file. Nothing before a bullet is selected, or
    // for a gun or bullet out of range.
    void ShowBullet() { ShowBullet(m_nGun, m_nBullet); }
    void ShowBullet(int gun, int bullet);
    // Writes the checks and edits into the gun's file (the bullet's six events). Nothing
    // before a bullet is selected, for numbers out of range, or when the file holds something
    // else than a recoil document ("Events" not an array), which is left as it was.
    void SaveBullet() { SaveBullet(m_nGun, m_nBullet); }
    void SaveBullet(int gun, int bullet);

    void UpdateXDirectionText();
    void UpdateYDirectionText();

    // Replaces the gun's file by its default, then shows the selected bullet again.
    RecoilFileCheck ResetGunData() { return ResetGunData(m_nGun); }
    RecoilFileCheck ResetGunData(int gun);
    // Replaces the current gun's file by the file at path after checking it. An empty path
    // does nothing (Unreadable, no message).
    RecoilFileCheck ImportGunData(const std::wstring& path);
    // Copies the current gun's file to path (an empty file when the gun has none). False for
    // an empty path or a failed write.
    bool ExportGunData(const std::wstring& path);

    // The gun's file in the user folder; empty for a gun out of range.
    std::wstring GetGunFilePath(int gun) const;

private:
    std::wstring DefaultFilePath(int gun) const;
    bool ReadGunDocument(int gun, Json::Value& document) const;
    // Checks the file and puts its bytes over the gun's file; shows the refusal when asked.
    RecoilFileCheck ReplaceGunFile(int gun, const std::wstring& source, bool tellUser);
    void ShowRefusal(RecoilFileCheck check) const;
    platform::ui::COptionUI* FindOption(const std::wstring& name) const;
    platform::ui::CControlUI* FindChild(const wchar_t* name) const;

    platform::ui::COptionUI* m_pGunOption = nullptr;
    platform::ui::CButtonUI* m_pImportButton = nullptr;
    platform::ui::CButtonUI* m_pExportButton = nullptr;
    platform::ui::CButtonUI* m_pSaveButton = nullptr;
    platform::ui::CButtonUI* m_pResetButton = nullptr;
    platform::ui::CTabLayoutUI* m_pImageSwitch = nullptr;
    platform::ui::CControlUI* m_pBulletEditLayout = nullptr;
    platform::ui::CLabelUI* m_pBulletIndex = nullptr;
    platform::ui::CButtonUI* m_pPrevButton = nullptr;
    platform::ui::CButtonUI* m_pNextButton = nullptr;
    platform::ui::COptionUI* m_pBulletOption = nullptr;
    platform::ui::COptionUI* m_pXCheck = nullptr;
    platform::ui::COptionUI* m_pYCheck = nullptr;
    platform::ui::CEditUI* m_pXEdit = nullptr;
    platform::ui::CEditUI* m_pYEdit = nullptr;
    platform::ui::CEditUI* m_pDelayEdit = nullptr;

    int m_nGun = 0;
    int m_nBullet = -1;
    int m_nGunCount = kRecoilGunCount;
    int m_nBulletCount = kRecoilBulletCount;
    int m_bReady = 0;
    std::wstring m_sUserFolder;
    std::wstring m_sDefaultFolder;
    CJsonFile m_JsonFile;
};
