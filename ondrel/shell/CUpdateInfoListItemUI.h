#pragma once
// One row of the settings window's update list (sub-layout
// "XML\CustomControlXML\device_Update_list_item.xml"): a check box with the component's name,
// its installed and offered revisions, a status text, a progress ring with a percentage and a
// done mark. The row state (0 to 8) decides the status text, what is shown, whether the box
// can be checked and the name's colours. Sub-controls are found by name the first time they
// are needed; every operation does nothing when its sub-control is missing. UI thread only.

#include <string>

#include "platform/ui/CListContainerElementUI.h"

namespace platform::ui {
class COptionUI;
}

// One update row as the settings window keeps it.
struct UpdateRowInfo {
    int state = 0;
    std::wstring name;
    std::wstring oldRevision;
    std::wstring newRevision;
    std::wstring userData;
    std::wstring executablePath;
};

class CUpdateInfoListItemUI : public platform::ui::CListContainerElementUI {
public:
    static platform::ui::CControlUI* CreateInstance() { return new CUpdateInfoListItemUI; }

    std::wstring GetClass() const override { return L"UpdateInfoListItemUI"; }

    void SetName(std::wstring_view text);
    void SetNewRevision(std::wstring_view text);
    std::wstring GetNewRevision();
    void SetOldRevision(std::wstring_view text);
    void SetStatusText(std::wstring_view text);
    void ShowProgress(bool show);
    void ShowDone(bool show);
    void SetProgress(int percent);
    int GetProgress() const { return progress_; }
    // Nothing when the state is the held one; 0 to 8 apply their row of the state table, a
    // larger state is only kept.
    void SetState(int state);
    int GetState() const { return state_; }
    bool IsChecked();
    void SetChecked(bool checked);
    void SetCheckEnabled(bool enabled);
    void SetNameTextColor(platform::ui::DWORD colour);
    void SetNameDisabledTextColor(platform::ui::DWORD colour);
    void SetNameSelectedTextColor(platform::ui::DWORD colour);

    void DoEvent(platform::ui::TEventUI& event) override;
    void PaintBorder(platform::ui::HDC hDC) override;

private:
    platform::ui::CControlUI* Sub(platform::ui::CControlUI*& cache, const wchar_t* name);
    platform::ui::COptionUI* Check();

    int state_ = 0;
    int progress_ = 0;
    platform::ui::CControlUI* check_ = nullptr;
    platform::ui::CControlUI* newRevision_ = nullptr;
    platform::ui::CControlUI* oldRevision_ = nullptr;
    platform::ui::CControlUI* statusText_ = nullptr;
    platform::ui::CControlUI* statusOk_ = nullptr;
    platform::ui::CControlUI* statusBusy_ = nullptr;
    platform::ui::CControlUI* progressValue_ = nullptr;
};
