/*
 * Keeps one page of a container visible, with m_iCurSel as its index and -1 for none. Adding and
 * removing pages shifts that index so it keeps pointing at the same page, and both SelectItem
 * forms end in the one that switches visibility. A page asked for too early waits in m_iInitSel
 * until AddAt puts a page at that index.
 */
#include "platform/ui/CTabLayoutUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CTabLayoutUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_TABLAYOUT) {
        return this;
    }
    return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) {
        return false;
    }
    // The first visible page added while nothing is selected becomes the shown one. A later page
    // is hidden, and if it goes in at or before the selection the index moves up: inserting at 0
    // with page 2 shown makes it 3.
    if (m_iCurSel == -1 && control->IsVisible()) {
        m_iCurSel = index;
    } else {
        if (m_iCurSel != -1 && index <= m_iCurSel) {
            ++m_iCurSel;
        }
        control->SetVisible(false);
    }
    if (m_iInitSel >= 0 && m_iInitSel == index) {
        SelectItem(index, false);
    }
    return true;
}

bool CTabLayoutUI::RemoveAt(int index, bool bDoNotDestroy) {
    if (!GetItemAt(index)) {
        return false;
    }
    const bool wasSelected = index == m_iCurSel;
    if (!CContainerUI::RemoveAt(index, bDoNotDestroy)) {
        return false;
    }
    // Clearing the index first matters when page 0 was removed: SelectItem(0) would otherwise see
    // no change and leave the new page 0 hidden.
    if (wasSelected) {
        m_iCurSel = -1;
        if (GetCount() > 0) {
            SelectItem(0, false);
        }
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    m_iCurSel = -1;
    m_iInitSel = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index, bool bTriggerEvent) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    // A valid choice cancels a waiting "selectedid", so a page added later cannot take the
    // selection back.
    m_iInitSel = -1;
    if (index == m_iCurSel) {
        return true;
    }
    const int old = m_iCurSel;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i) {
        m_items[static_cast<size_t>(i)]->SetVisible(i == index);
    }
    NeedParentUpdate();
    if (bTriggerEvent && m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_TABSELECT, static_cast<WPARAM>(index),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool bTriggerEvent) {
    const int index = GetItemIndex(control);
    return index >= 0 && SelectItem(index, bTriggerEvent);
}

void CTabLayoutUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CControlUI::SetPos(rc, bNeedInvalidate);
    const RECT inset = GetInset();
    const RECT area{rc.left + inset.left, rc.top + inset.top, rc.right - inset.right,
                    rc.bottom - inset.bottom};
    FillWithChildren(area);
}

void CTabLayoutUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"selectedid")) {
        const int index = ParseInt(value, -1);
        if (!SelectItem(index, false) && index >= 0) {
            m_iInitSel = index;
        }
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

}  // namespace platform::ui
