/*
 * Edits recoil files one bullet at a time: ShowBullet reads a gun's file into the checks and
 * edits, and SaveBullet reads the file again, changes that bullet and writes the whole document
 * back. The methods share the gun and bullet numbers and the control pointers that InitShootData
 * fills, so it runs after the folders are set. Reset, import and the restore at set-up all use
 * ReplaceGunFile, then SelectBullet, so that the controls show what the file now holds.
 */
#include "ondrel/editors/CShootControlUI.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/ui/CButtonUI.h"
#include "platform/ui/CEditUI.h"
#include "platform/ui/COptionUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/MessageBoxHost.h"

using namespace platform::ui;

namespace {

// The children the editor looks up below itself.
constexpr const wchar_t* kImportButton = L"shootdate_import_btn";
constexpr const wchar_t* kExportButton = L"shootdate_export_btn";
constexpr const wchar_t* kSaveButton = L"shootdate_save_btn";
constexpr const wchar_t* kResetButton = L"shootdate_reset_btn";
constexpr const wchar_t* kImageSwitch = L"shoot_image_display_switch";
constexpr const wchar_t* kBulletEditLayout = L"bullet_edit_layout";
constexpr const wchar_t* kBulletIndex = L"bullet_select_index";
constexpr const wchar_t* kPrevButton = L"bullet_selected_prev";
constexpr const wchar_t* kNextButton = L"bullet_selected_next";
constexpr const wchar_t* kXCheck = L"bullet_x_check";
constexpr const wchar_t* kYCheck = L"bullet_y_check";
constexpr const wchar_t* kXEdit = L"bullet_x_eidt";
constexpr const wchar_t* kYEdit = L"bullet_y_eidt";
constexpr const wchar_t* kDelayEdit = L"bullet_delay_eidt";
constexpr const wchar_t* kGunOptionPrefix = L"shoot_gun_op_";
constexpr const wchar_t* kBulletOptionPrefix = L"bullet_op_";

// An edit's number as the C library's _wtoi reads it: leading blanks skipped, a sign, digits up
// to the first other character; no digits give 0. Kept within int.
int ReadEditNumber(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) {
        ++i;
    }
    bool negative = false;
    // Only one sign is taken: " -12a" gives -12, while "--5" stops at the second minus and gives
    // 0.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // The cap is applied at each digit, so value * 10 + 9 stays far inside long long however
        // many digits follow: 99999999999 gives 2147483647, and with a minus sign -2147483647.
        value = std::min<long long>(value * 10 + (text[i] - L'0'), INT_MAX);
    }
    return static_cast<int>(negative ? -value : value);
}

// The static_cast checks nothing itself, so interfaceName has to be the one that belongs to T. A
// null control gives null, so a failed FindChild passes straight through.
template <typename T>
T* As(CControlUI* control, const wchar_t* interfaceName) {
    return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

void Debug(const std::string& text) {
    platform::DebugOutput("shoot control: " + text + "\n");
}

}  // namespace

// Built on the first call; later calls return the same vector. With four guns and thirty bullets
// it holds 14 + 4 + 30 = 48 names.
const std::vector<std::wstring>& ShootControlChildNames() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all = {
            kImportButton,     kExportButton, kSaveButton, kResetButton, kImageSwitch,
            kBulletEditLayout, kBulletIndex,  kPrevButton, kNextButton,  kXCheck,
            kYCheck,           kXEdit,        kYEdit,      kDelayEdit};
        for (int gun = 0; gun < kRecoilGunCount; ++gun) {
            all.push_back(kGunOptionPrefix + std::to_wstring(gun));
        }
        for (int bullet = 0; bullet < kRecoilBulletCount; ++bullet) {
            all.push_back(kBulletOptionPrefix + std::to_wstring(bullet));
        }
        return all;
    }();
    return names;
}

CControlUI* CShootControlUI::CreateInstance() {
    return new CShootControlUI();
}

CShootControlUI::~CShootControlUI() = default;

// Without a paint manager the result is null, which the callers take as a missing child.
CControlUI* CShootControlUI::FindChild(const wchar_t* name) const {
    return m_pManager ? m_pManager->FindSubControlByName(const_cast<CShootControlUI*>(this), name)
                      : nullptr;
}

COptionUI* CShootControlUI::FindOption(const std::wstring& name) const {
    return As<COptionUI>(FindChild(name.c_str()), DUI_CTR_OPTION);
}

// Only option 0 of each group is looked up here, so IsReady says nothing about the other options;
// SelectGun and SelectBullet find theirs by name at each call. The kept pointers are borrowed: the
// destructor does not delete them.
void CShootControlUI::InitShootData() {
    m_pGunOption = FindOption(kGunOptionPrefix + std::wstring(L"0"));
    m_pImportButton = As<CButtonUI>(FindChild(kImportButton), DUI_CTR_BUTTON);
    m_pExportButton = As<CButtonUI>(FindChild(kExportButton), DUI_CTR_BUTTON);
    m_pSaveButton = As<CButtonUI>(FindChild(kSaveButton), DUI_CTR_BUTTON);
    m_pResetButton = As<CButtonUI>(FindChild(kResetButton), DUI_CTR_BUTTON);
    m_pImageSwitch = As<CTabLayoutUI>(FindChild(kImageSwitch), DUI_CTR_TABLAYOUT);
    m_pBulletEditLayout = FindChild(kBulletEditLayout);
    m_pBulletIndex = As<CLabelUI>(FindChild(kBulletIndex), DUI_CTR_LABEL);
    m_pPrevButton = As<CButtonUI>(FindChild(kPrevButton), DUI_CTR_BUTTON);
    m_pNextButton = As<CButtonUI>(FindChild(kNextButton), DUI_CTR_BUTTON);
    m_pBulletOption = FindOption(kBulletOptionPrefix + std::wstring(L"0"));
    m_pXCheck = FindOption(kXCheck);
    m_pYCheck = FindOption(kYCheck);
    m_pXEdit = As<CEditUI>(FindChild(kXEdit), DUI_CTR_EDIT);
    m_pYEdit = As<CEditUI>(FindChild(kYEdit), DUI_CTR_EDIT);
    m_pDelayEdit = As<CEditUI>(FindChild(kDelayEdit), DUI_CTR_EDIT);
    const bool all = m_pGunOption && m_pImportButton && m_pExportButton && m_pSaveButton &&
                     m_pResetButton && m_pImageSwitch && m_pBulletEditLayout && m_pBulletIndex &&
                     m_pPrevButton && m_pNextButton && m_pBulletOption && m_pXCheck && m_pYCheck &&
                     m_pXEdit && m_pYEdit && m_pDelayEdit;
    m_bReady = all ? 1 : 0;
    if (!all) {
        Debug("a child control of the recoil editor is missing");
    }

    // The files are restored even when children are missing. The folder has to exist before
    // ReplaceGunFile writes into it; a failure to make it is logged and the loop still runs.
    if (!m_sUserFolder.empty() && !platform::EnsureFolder(platform::PathFromWide(m_sUserFolder))) {
        Debug("user folder cannot be made");
    }
    for (int gun = 0; gun < m_nGunCount; ++gun) {
        if (m_JsonFile.ReadJsonFile(GetGunFilePath(gun)).isNull()) {
            // As a reset, but nobody asked for it: a missing default is only logged.
            ReplaceGunFile(gun, DefaultFilePath(gun), false);
            // Before the first selection m_nBullet is -1, which SelectBullet clamps to 0, so a
            // restore at set-up already selects and shows the first bullet.
            SelectBullet(m_nBullet);
        }
    }
}

// The edits keep the previous gun's values, so the bullet has to be shown again before
// SaveBullet() is called, or those values go into the new gun's file.
void CShootControlUI::SelectGun(int gun) {
    for (int i = 0; i < m_nGunCount; ++i) {
        if (COptionUI* option = FindOption(kGunOptionPrefix + std::to_wstring(i))) {
            option->Selected(false, false);
        }
    }
    // With four guns, 7 becomes 3 and -1 becomes 0. The count must be at least 1, because
    // std::clamp needs an upper bound not below the lower one.
    m_nGun = std::clamp(gun, 0, m_nGunCount - 1);
    if (COptionUI* option = FindOption(kGunOptionPrefix + std::to_wstring(m_nGun))) {
        option->Selected(true, false);
    }
    if (m_pImageSwitch) {
        m_pImageSwitch->SelectItem(m_nGun);
    }
}

void CShootControlUI::SelectBullet(int bullet) {
    for (int i = 0; i < m_nBulletCount; ++i) {
        if (COptionUI* option = FindOption(kBulletOptionPrefix + std::to_wstring(i))) {
            option->Selected(false, false);
        }
    }
    // The clamp also stops SelectPrevBullet and SelectNextBullet at the ends instead of wrapping:
    // with thirty bullets, next from 29 stays at 29. The number is stored before ShowBullet()
    // runs, because that reads m_nBullet.
    m_nBullet = std::clamp(bullet, 0, m_nBulletCount - 1);
    if (COptionUI* option = FindOption(kBulletOptionPrefix + std::to_wstring(m_nBullet))) {
        option->Selected(true, false);
    }
    if (m_pBulletIndex) {
        m_pBulletIndex->SetText(std::to_wstring(m_nBullet + 1));
    }
    ShowBullet();
}

// An empty folder gives an empty path rather than a bare file name, which would be resolved
// against the current directory.
std::wstring CShootControlUI::GetGunFilePath(int gun) const {
    const std::wstring name = RecoilFileName(gun);
    return name.empty() || m_sUserFolder.empty() ? std::wstring() : m_sUserFolder + name;
}

std::wstring CShootControlUI::DefaultFilePath(int gun) const {
    const std::wstring name = RecoilFileName(gun);
    return name.empty() || m_sDefaultFolder.empty() ? std::wstring() : m_sDefaultFolder + name;
}

// True does not mean that a file was read: for a missing one file_size fails, the error is passed
// over, and the document is whatever ReadJsonFile returns. False, for no path or a file above the
// limit, leaves the document null.
bool CShootControlUI::ReadGunDocument(int gun, Json::Value& document) const {
    document = Json::Value();
    const std::wstring path = GetGunFilePath(gun);
    if (path.empty()) {
        return false;
    }
    // A file far larger than any recoil file is not parsed at all.
    std::error_code error;
    const auto size = std::filesystem::file_size(platform::PathFromWide(path), error);
    if (!error && size > kRecoilMaxFileBytes) {
        Debug("gun file too long");
        return false;
    }
    document = m_JsonFile.ReadJsonFile(path);
    return true;
}

void CShootControlUI::ShowBullet(int gun, int bullet) {
    if (gun < 0 || gun >= m_nGunCount || bullet < 0 || bullet >= m_nBulletCount) {
        return;
    }
    Json::Value document;
    // The result is not needed: after a failure the document is null, and ReadRecoilBullet
    // supplies the values to show.
    ReadGunDocument(gun, document);
    const RecoilBullet values = ReadRecoilBullet(document, bullet);
    if (m_pXCheck) {
        m_pXCheck->Selected(values.left, false);
        m_pXCheck->SetText(values.left ? L"mouse_move_to_left_text" : L"mouse_move_to_right_text");
    }
    if (m_pYCheck) {
        m_pYCheck->Selected(values.up, false);
        m_pYCheck->SetText(values.up ? L"mouse_move_to_up_text" : L"mouse_move_to_down_text");
    }
    if (m_pXEdit) {
        m_pXEdit->SetText(std::to_wstring(values.horizontal));
    }
    if (m_pYEdit) {
        m_pYEdit->SetText(std::to_wstring(values.vertical));
    }
    if (m_pDelayEdit) {
        m_pDelayEdit->SetText(std::to_wstring(values.delayMs));
    }
}

void CShootControlUI::SaveBullet(int gun, int bullet) {
    if (gun < 0 || gun >= m_nGunCount || bullet < 0 || bullet >= m_nBulletCount) {
        return;
    }
    Json::Value document;
    // Unlike ShowBullet, this stops on failure, so a file that was too long to parse is not
    // written over.
    if (!ReadGunDocument(gun, document)) {
        return;
    }
    RecoilBullet values;
    values.horizontal = m_pXEdit ? ReadEditNumber(m_pXEdit->GetText()) : 0;
    values.vertical = m_pYEdit ? ReadEditNumber(m_pYEdit->GetText()) : 0;
    values.delayMs = m_pDelayEdit ? ReadEditNumber(m_pDelayEdit->GetText()) : 0;
    values.left = m_pXCheck && m_pXCheck->IsSelected();
    values.up = m_pYCheck && m_pYCheck->IsSelected();
    if (!WriteRecoilBullet(document, bullet, values)) {
        Debug("gun file holds no recoil events; left as it was");
        return;
    }
    if (m_JsonFile.WriteJsonFile(GetGunFilePath(gun), document) != 0) {
        Debug("gun file cannot be written");
    }
}

void CShootControlUI::UpdateXDirectionText() {
    if (m_pXCheck) {
        m_pXCheck->SetText(m_pXCheck->IsSelected() ? L"mouse_move_to_left_text"
                                                   : L"mouse_move_to_right_text");
    }
}

void CShootControlUI::UpdateYDirectionText() {
    if (m_pYCheck) {
        m_pYCheck->SetText(m_pYCheck->IsSelected() ? L"mouse_move_to_up_text"
                                                   : L"mouse_move_to_down_text");
    }
}

RecoilFileCheck CShootControlUI::ReplaceGunFile(int gun, const std::wstring& source,
                                                bool tellUser) {
    const std::wstring target = GetGunFilePath(gun);
    if (target.empty()) {
        Debug("no gun file for that number");
        return RecoilFileCheck::Unreadable;
    }
    std::string bytes;
    RecoilFileCheck check = ReadRecoilFileBytes(source, bytes);
    if (check == RecoilFileCheck::Ok) {
        check = CheckRecoilBytes(bytes);
    }
    // A failed write returns here, before ShowRefusal, so it is only logged even when tellUser is
    // set; the message box is for a refused source.
    if (check == RecoilFileCheck::Ok && !WriteRecoilFileBytes(target, RecoilTextLineEnds(bytes))) {
        Debug("gun file cannot be written");
        return RecoilFileCheck::Unreadable;
    }
    if (check != RecoilFileCheck::Ok) {
        Debug(std::string("recoil file refused: ") + RecoilFileCheckText(check));
        if (tellUser) {
            ShowRefusal(check);
        }
    }
    return check;
}

RecoilFileCheck CShootControlUI::ResetGunData(int gun) {
    if (gun < 0 || gun >= m_nGunCount) {
        Debug("reset of a gun out of range refused");
        return RecoilFileCheck::Unreadable;
    }
    const RecoilFileCheck check = ReplaceGunFile(gun, DefaultFilePath(gun), true);
    // Done after a refusal too. It shows the current gun, so resetting another gun does not change
    // which gun is on view.
    SelectBullet(m_nBullet);
    return check;
}

RecoilFileCheck CShootControlUI::ImportGunData(const std::wstring& path) {
    if (path.empty()) {
        return RecoilFileCheck::Unreadable;
    }
    const RecoilFileCheck check = ReplaceGunFile(m_nGun, path, true);
    // Edits not yet saved are lost here, even after a refusal, since the bullet is read from the
    // file again.
    SelectBullet(m_nBullet);
    return check;
}

bool CShootControlUI::ExportGunData(const std::wstring& path) {
    if (path.empty()) {
        return false;
    }
    std::string bytes;
    // Only TooLong stops the export. Any other result goes on with the bytes that were read, and
    // they are not passed to CheckRecoilBytes.
    const RecoilFileCheck check = ReadRecoilFileBytes(GetGunFilePath(m_nGun), bytes);
    if (check == RecoilFileCheck::TooLong) {
        Debug("gun file too long to export");
        return false;
    }
    if (!WriteRecoilFileBytes(path, RecoilTextLineEnds(bytes))) {
        Debug("export file cannot be written");
        return false;
    }
    return true;
}

// Every reason gets the same text; ReplaceGunFile logs which one it was.
void CShootControlUI::ShowRefusal(RecoilFileCheck /*check*/) const {
    CResourceManager& texts = CResourceManager::GetInstance();
    MessageBox(m_pManager ? m_pManager->GetPaintWindow() : nullptr,
               texts.GetText(L"shoot_file_refused_text"),
               texts.GetText(L"shoot_file_refused_title"), MB_OK | MB_ICONWARNING);
}
