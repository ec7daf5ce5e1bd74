/*
 * Turns a state number into the look of one list row. SetState picks a row of a constant table and
 * hands its fields to the small setters, which reach their sub-controls through Sub and the
 * pointers it caches. DoEvent keeps the hot flag, which PaintBorder combines with the check mark
 * to decide on a frame. A change to another state of the table resets the percentage, so
 * SetProgress belongs after SetState.
 */
#include "ondrel/shell/CUpdateInfoListItemUI.h"

#include "platform/ui/COptionUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/IPainter.h"

using namespace platform::ui;

namespace {

struct StateLook {
    const wchar_t* statusText;
    bool progressShown;
    bool doneShown;
    bool checkEnabled;
    DWORD nameColour;
    DWORD nameDisabledColour;
    DWORD nameSelectedColour;
};

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kGrey = 0xFF666666;
constexpr DWORD kBlue = 0xFF0099FF;
constexpr DWORD kDarkBlue = 0xFF0078C8;

// Indexed by the state, so the order of the rows is fixed and their count of nine must match the
// upper bound 8 in SetState. State 4, for example, shows "DownloadIngText" and the progress, with
// the box disabled.
constexpr StateLook kStateLooks[] = {
    {L"LessUpdateText", false, false, false, kWhite, kGrey, kWhite},
    {L"NeedUpdateText", false, false, true, kBlue, kDarkBlue, kBlue},
    {L"NeedUpdateText", false, false, true, kBlue, kDarkBlue, kBlue},
    {L"DownloadWaitText", false, false, false, kBlue, kDarkBlue, kBlue},
    {L"DownloadIngText", true, false, false, kBlue, kDarkBlue, kBlue},
    {L"DownloadOkText", false, true, false, kBlue, kDarkBlue, kBlue},
    {L"UpdateIngText", true, false, false, kBlue, kDarkBlue, kBlue},
    {L"UpdateOkText", false, false, false, kWhite, kGrey, kWhite},
    {L"UpdateFailText", false, false, true, kBlue, kDarkBlue, kBlue},
};

// The frame drawn round a hot, unchecked row.
constexpr DWORD kHotFrameColour = 0xFF00B4D8;

}  // namespace

// A hit stays in the caller's pointer for good, so the sub-control must live as long as the row
// uses it. A miss, or a row that has no manager yet, leaves the pointer null and the next call
// searches again.
CControlUI* CUpdateInfoListItemUI::Sub(CControlUI*& cache, const wchar_t* name) {
    if (!cache && m_pManager) {
        cache = m_pManager->FindSubControlByName(this, name);
    }
    return cache;
}

COptionUI* CUpdateInfoListItemUI::Check() {
    CControlUI* control = Sub(check_, L"check_name_select");
    return control ? static_cast<COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
}

void CUpdateInfoListItemUI::SetName(std::wstring_view text) {
    if (CControlUI* c = Sub(check_, L"check_name_select")) {
        c->SetText(text);
    }
}

void CUpdateInfoListItemUI::SetNewRevision(std::wstring_view text) {
    if (CControlUI* c = Sub(newRevision_, L"updateRev")) {
        // An empty text hides the control as well as blanking it.
        c->SetVisible(!text.empty());
        c->SetText(text);
    }
}

std::wstring CUpdateInfoListItemUI::GetNewRevision() {
    CControlUI* c = Sub(newRevision_, L"updateRev");
    return c ? c->GetText() : std::wstring();
}

void CUpdateInfoListItemUI::SetOldRevision(std::wstring_view text) {
    if (CControlUI* c = Sub(oldRevision_, L"OldRev")) {
        c->SetText(text);
    }
}

void CUpdateInfoListItemUI::SetStatusText(std::wstring_view text) {
    if (CControlUI* c = Sub(statusText_, L"update_status_text")) {
        c->SetText(text);
    }
}

void CUpdateInfoListItemUI::ShowProgress(bool show) {
    if (CControlUI* c = Sub(statusBusy_, L"update_status_ing")) {
        c->SetVisible(show);
    }
    if (CControlUI* c = Sub(progressValue_, L"update_progress_value")) {
        c->SetVisible(show);
    }
    // Runs on hiding as well as on showing, so going from state 4 to state 6 starts again at "0%".
    SetProgress(0);
}

void CUpdateInfoListItemUI::ShowDone(bool show) {
    if (CControlUI* c = Sub(statusOk_, L"update_status_ok")) {
        c->SetVisible(show);
    }
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
    progress_ = percent;
    if (CControlUI* c = Sub(progressValue_, L"update_progress_value")) {
        c->SetText(std::to_wstring(percent) + L"%");
    }
}

void CUpdateInfoListItemUI::SetState(int state) {
    // A new row already holds 0, so SetState(0) on it applies nothing from the table.
    if (state == state_) {
        return;
    }
    // Stored before the range check: after SetState(9) GetState returns 9, while the row keeps its
    // previous look.
    state_ = state;
    if (state < 0 || state > 8) {
        return;
    }
    const StateLook& look = kStateLooks[state];
    SetStatusText(look.statusText);
    ShowProgress(look.progressShown);
    ShowDone(look.doneShown);
    SetCheckEnabled(look.checkEnabled);
    SetNameTextColor(look.nameColour);
    SetNameDisabledTextColor(look.nameDisabledColour);
    SetNameSelectedTextColor(look.nameSelectedColour);
}

bool CUpdateInfoListItemUI::IsChecked() {
    COptionUI* check = Check();
    return check && check->IsSelected();
}

void CUpdateInfoListItemUI::SetChecked(bool checked) {
    if (COptionUI* check = Check()) {
        check->Selected(checked);
    }
}

void CUpdateInfoListItemUI::SetCheckEnabled(bool enabled) {
    if (COptionUI* check = Check()) {
        check->SetEnabled(enabled);
    }
}

void CUpdateInfoListItemUI::SetNameTextColor(DWORD colour) {
    if (COptionUI* check = Check()) {
        check->SetTextColor(colour);
    }
}

void CUpdateInfoListItemUI::SetNameDisabledTextColor(DWORD colour) {
    if (COptionUI* check = Check()) {
        check->SetDisabledTextColor(colour);
    }
}

void CUpdateInfoListItemUI::SetNameSelectedTextColor(DWORD colour) {
    if (COptionUI* check = Check()) {
        check->SetSelectedTextColor(colour);
    }
}

void CUpdateInfoListItemUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_MOUSEENTER) {
        if (IsEnabled()) {
            m_uButtonState |= UISTATE_HOT;
            Invalidate();
        }
        return;
    }
    if (event.Type == UIEVENT_MOUSELEAVE) {
        // Not tied to IsEnabled, so a row disabled while hot still loses the flag when the mouse
        // leaves.
        if (m_uButtonState & UISTATE_HOT) {
            m_uButtonState &= ~UISTATE_HOT;
            Invalidate();
        }
        return;
    }
    CListContainerElementUI::DoEvent(event);
}

void CUpdateInfoListItemUI::PaintBorder(HDC hDC) {
    CListContainerElementUI::PaintBorder(hDC);
    // Drawn after the base border so that it lies on top. A row whose check box is missing counts
    // as unchecked and gets the frame too.
    if (hDC && IsHot() && !IsChecked()) {
        hDC->DrawRect(m_rcItem, 1, kHotFrameColour);
    }
}
