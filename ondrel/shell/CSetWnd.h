#pragma once
// The settings window (layout "setwnd.xml"): the interface language, chosen from the list in
// "DefaultData\Language.config", and the update list, one CUpdateInfoListItemUI row per
// catalogue entry the main window hands over, with the date of the first use kept in the
// user-data file "updatetime.config". It tells its owner the chosen language
// (WM_LANGUAGE_CHANGED_MSG, wParam = index) and, when every row is done, WM_UPDATE_FINISHED_MSG.
// Modal, on the opener's stack. UI thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ondrel/device_io/DriverCatalogTable.h"
#include "ondrel/device_model/JsonFile.h"
#include "ondrel/shell/CUpdateInfoListItemUI.h"
#include "ondrel/shell/SubWindowFrame.h"
#include "platform/base/WorkerThread.h"
#include "platform/ui/WindowImplBase.h"

namespace platform::ui {
class CComboUI;
class CListUI;
}  // namespace platform::ui

// One update row as the main window keeps it: family, class and version number, then maker
// word, chip key, model key, display name and version text.
using DriverCatalogEntry = DriverCatalogRow;

// The installed program version: "DisplayVersion" of the uninstall entry of the application
// in the user's settings, read as digits with the dots removed ("1.1.1" gives 111). 0 when the
// value cannot be read, does not begin with a digit or does not fit an int.
int ReadInstalledVersion();

class CSetWnd : public platform::ui::WindowImplBase {
public:
    CSetWnd();
    ~CSetWnd() override;

    static constexpr wchar_t kRowLayout[] = L"XML\\CustomControlXML\\device_Update_list_item.xml";
    static constexpr wchar_t kUpdateTimeFile[] = L"updatetime.config";
    static constexpr wchar_t kLanguageFile[] = L"Language.config";

    void SetOwner(platform::ui::HWND owner, int languageIndex);
    void SetDpi(int dpi);
    platform::ui::SIZE GetWindowSize() const;
    void SetCatalogue(const std::vector<DriverCatalogEntry>& catalogue);

    bool AddUpdateRow(UpdateRowInfo row);
    void StopWorkers();
    void FillLanguageList();
    std::wstring GetDefaultDataFolder() const;
    std::wstring GetUserDataFolder() const;
    // The status strip: 0 asking, 1 updates found, 2 none found, 3 updating, 4 all done (the
    // done text with the date, and WM_UPDATE_FINISHED_MSG to the owner).
    void SetUpdateStatus(int status);
    // wParam 1 row finished, 2 and 3 row failed, 4 progress percentage in lParam; applies to
    // the current update row, which nothing designates yet.
    void OnUpdateProgress(platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);

    int GetLanguageIndex() const { return languageIndex_; }
    const std::wstring& GetLastUpdateDate() const { return lastUpdateDate_; }
    const std::vector<UpdateRowInfo>& GetRowRecords() const { return rowRecords_; }
    int GetRowCount() const { return rowCount_; }

    void InitWindow() override;
    void OnClick(platform::ui::TNotifyUI& msg) override;
    virtual void OnSelectChanged(platform::ui::TNotifyUI& msg);
    virtual void OnItemSelect(platform::ui::TNotifyUI& msg);
    void OnWindowInit(platform::ui::TNotifyUI& msg);
    platform::ui::CControlUI* CreateControl(const wchar_t* pstrClass) override;

protected:
    std::wstring GetWindowClassName() const override { return L"SetWnd"; }
    std::wstring GetSkinFile() override { return L"setwnd.xml"; }
    void OnFinalMessage(platform::ui::HWND) override {}
    platform::ui::LRESULT OnSysCommand(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                       platform::ui::LPARAM lParam, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT HandleCustomMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                              platform::ui::LPARAM lParam,
                                              platform::ui::BOOL& bHandled) override;

private:
    CUpdateInfoListItemUI* RowAt(int index) const;
    void SizeWindow();

    platform::ui::HWND owner_ = nullptr;
    int languageIndex_ = -1;
    std::vector<DriverCatalogEntry> catalogue_;
    std::vector<UpdateRowInfo> rowRecords_;
    platform::ui::CListUI* updateList_ = nullptr;
    int rowCount_ = 0;
    CUpdateInfoListItemUI* currentRow_ = nullptr;
    platform::ui::CComboUI* languageCombo_ = nullptr;
    SubWindowFrame frame_;
    std::wstring lastUpdateDate_;
    int updateStatus_ = 0;
    // Three slots kept for update work; nothing starts a thread in them yet.
    std::array<std::unique_ptr<platform::WorkerThread>, 3> workers_;
    CJsonFile json_;
    platform::ui::UINT updateProgressMessage_ = 0;
};
