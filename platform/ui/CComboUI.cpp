/*
 * Shows one chosen row and opens a separate window to choose another. SelectItem is the centre:
 * keys, wheel, attribute and drop list all go through it, and it closes the list, moves the
 * selection and notifies. m_pWindow is the open list, if there is one, and m_bDropped tells
 * whether it is open or about to open; the two are reset together. The rows are children of the
 * combo but are not laid out, painted or hit-tested in it.
 */
#include "platform/ui/CComboUI.h"

#include <algorithm>

#include "platform/ui/CComboWnd.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/ListRowBookkeeping.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

CComboUI::~CComboUI() {
    // The list window was opened with a pointer to this combo, so it has to be detached before the
    // combo goes.
    CloseDropList();
}

void CComboUI::CloseDropList() {
    m_bDropped = false;
    if (CComboWnd* window = m_pWindow) {
        // Forgotten before Detach, so that an OnDropListClosed arriving during the call finds no
        // match and changes nothing.
        m_pWindow = nullptr;
        window->Detach();
    }
}

void CComboUI::OnDropListChoice(int index) {
    // Cleared first, since SelectItem begins with CloseDropList and would otherwise detach the
    // window that is reporting the choice.
    m_pWindow = nullptr;
    m_bDropped = false;
    SelectItem(index, false, true);
}

void CComboUI::OnDropListClosed(CComboWnd* window) {
    // A late report from an earlier window must not reset the state of one opened since.
    if (m_pWindow == window) {
        m_pWindow = nullptr;
        m_bDropped = false;
    }
}

void* CComboUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_COMBO) {
        return this;
    }
    if (name == DUI_CTR_ILISTOWNER) {
        return static_cast<IListOwnerUI*>(this);
    }
    return CContainerUI::GetInterface(name);
}

IListItemUI* CComboUI::ItemAt(int index) const {
    return ListRowBookkeeping::ItemAt(*this, index);
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) {
        return false;
    }
    ListRowBookkeeping::RowAdded(*this, control, index, m_iCurSel);
    // Carries out a "selectedid" that came before its row: with 2 waiting, the rows added at 0 and
    // 1 change nothing and the one added at 2 is selected, without a notification.
    if (m_iInitSel >= 0 && m_iInitSel == index) {
        SelectItem(index, false, false);
    }
    return true;
}

bool CComboUI::RemoveAt(int index, bool bDoNotDestroy) {
    if (!CContainerUI::RemoveAt(index, bDoNotDestroy)) {
        return false;
    }
    ListRowBookkeeping::RowRemoved(*this, index, m_iCurSel);
    Invalidate();
    return true;
}

void CComboUI::RemoveAll() {
    // Both indexes are reset before the rows go, so neither refers to a row that no longer exists.
    m_iCurSel = -1;
    m_iInitSel = -1;
    CContainerUI::RemoveAll();
}

// An index of -1 clears the selection; a lower one, a missing row or a disabled row is refused and
// the selection stays. The list is closed and a waiting "selectedid" dropped in every case, even
// when the call fails or the row is already current.
bool CComboUI::SelectItem(int index, bool bTakeFocus, bool bTriggerEvent) {
    CloseDropList();
    m_iInitSel = -1;
    if (index == m_iCurSel) {
        return true;
    }
    if (index >= 0) {
        IListItemUI* item = ItemAt(index);
        if (!item || !GetItemAt(index)->IsEnabled()) {
            return false;
        }
    } else if (index < -1) {
        return false;
    }
    const int old = m_iCurSel;
    if (IListItemUI* previous = ItemAt(old)) {
        previous->Select(false);
    }
    m_iCurSel = index;
    if (IListItemUI* item = ItemAt(index)) {
        item->Select(true);
    }
    if (bTakeFocus) {
        SetFocus();
    }
    Invalidate();
    // Sent last, when the rows and m_iCurSel agree. Going from row 1 to row 3 sends 3 and 1; a
    // first choice sends -1 as the old index.
    if (bTriggerEvent && m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(index),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CComboUI::UnSelectItem(int index, bool bOthers) {
    // Acts only on the current row, and sends no notification.
    if (!bOthers && index == m_iCurSel && index >= 0) {
        if (IListItemUI* item = ItemAt(index)) {
            item->Select(false);
        }
        m_iCurSel = -1;
        Invalidate();
        return true;
    }
    return false;
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    if (m_pWindow) {
        return true;
    }
    // Set before the notification so that a handler can call the opening off: CloseDropList or
    // SelectItem clears it, and the check below then opens nothing.
    m_bDropped = true;
    if (m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
    }
    // The rows a "dropdown" handler filled in are listed too.
    if (m_bDropped && !m_pWindow) {
        m_pWindow = CComboWnd::Open(this);
    }
    return true;
}

std::wstring CComboUI::GetText() const {
    if (CControlUI* control = GetItemAt(m_iCurSel)) {
        return control->GetText();
    }
    return CContainerUI::GetText();
}

void CComboUI::DoEvent(TEventUI& event) {
    if (TrackHotState(event)) {
        return;
    }
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled() && m_rcItem.Contains(event.ptMouse)) {
                Activate();
                // An open list takes the pointer, so the release never comes back here.
                if (!m_pWindow) {
                    m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
                }
            }
            return;
        case UIEVENT_BUTTONUP:
            m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            return;
        case UIEVENT_KEYDOWN:
            // Down with nothing selected goes to row 0. A disabled neighbour is refused by
            // SelectItem, so the keys stop there instead of skipping it.
            if (event.chKey == VK_UP && m_iCurSel > 0) {
                SelectItem(m_iCurSel - 1, false, true);
            } else if (event.chKey == VK_DOWN && m_iCurSel + 1 < GetCount()) {
                SelectItem(m_iCurSel + 1, false, true);
            }
            return;
        case UIEVENT_SCROLLWHEEL:
            if (IsEnabled()) {
                // A nonzero wParam moves down, zero moves up. There is no wrapping: on the last of
                // three rows, next is 3 and is ignored.
                const int next = m_iCurSel + (event.wParam != 0 ? 1 : -1);
                if (next >= 0 && next < GetCount()) {
                    SelectItem(next, false, true);
                }
            }
            return;
        default:
            break;
    }
    CContainerUI::DoEvent(event);
}

void CComboUI::SetPos(RECT rc, bool bNeedInvalidate) {
    // The rows live in the drop list, not inside the control.
    CControlUI::SetPos(rc, bNeedInvalidate);
}

bool CComboUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
    // Goes past the container's painting, so the rows are not drawn over the combo.
    return CControlUI::DoPaint(hDC, rcPaint, pStopControl);
}

void CComboUI::PaintText(HDC hDC) {
    // The padding keeps the text off the box's edge and clear of the arrow on the right.
    auto scaled = [this](int v) { return m_pManager ? m_pManager->ScaleValue(v) : v; };
    const RECT rc{m_rcItem.left + scaled(m_rcTextPadding.left),
                  m_rcItem.top + scaled(m_rcTextPadding.top),
                  m_rcItem.right - scaled(m_rcTextPadding.right),
                  m_rcItem.bottom - scaled(m_rcTextPadding.bottom)};
    const DWORD color =
        IsEnabled() || m_dwDisabledTextColor == 0 ? m_dwTextColor : m_dwDisabledTextColor;
    CRenderEngine::DrawText(hDC, m_pManager, rc, GetText(), color, m_iFont, m_uTextStyle);
}

void CComboUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"font") || IEquals(name, L"itemfont")) {
        m_iFont = ParseInt(value, -1);
    } else if (IEquals(name, L"textcolor")) {
        m_dwTextColor = ParseColor(value);
    } else if (IEquals(name, L"disabledtextcolor")) {
        m_dwDisabledTextColor = ParseColor(value);
    } else if (IEquals(name, L"textpadding")) {
        m_rcTextPadding = ParseRect(value);
    } else if (IEquals(name, L"align")) {
        // Old alignment bits go first so that two never combine. DT_LEFT is 0, so a value with
        // neither word ends up left-aligned.
        m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (value.find(L"center") != std::wstring_view::npos) {
            m_uTextStyle |= DT_CENTER;
        } else if (value.find(L"right") != std::wstring_view::npos) {
            m_uTextStyle |= DT_RIGHT;
        }
    } else if (IEquals(name, L"selectedid")) {
        const int index = ParseInt(value, -1);
        // Remembered only after the failed call, because SelectItem itself clears m_iInitSel.
        // AddAt picks it up when a row is added at that index.
        if (!SelectItem(index, false, false) && index >= 0) {
            m_iInitSel = index;
        }
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
    // Hit tests stop at the combo: its rows are not on the window's surface.
    if ((flags & UIFIND_HITTEST) != 0) {
        return CControlUI::FindControl(proc, data, flags);
    }
    // Other searches, such as those by name, still reach the rows.
    return CContainerUI::FindControl(proc, data, flags);
}

}  // namespace platform::ui
