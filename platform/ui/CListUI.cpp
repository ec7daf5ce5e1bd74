/*
 * Keeps the selection of a column of rows. Each row holds its own selected flag, while m_iCurSel
 * is the index of the current row, so the methods here change both together. Adding or removing a
 * row shifts indexes, which ListRowBookkeeping deals with after the base class has done its part.
 */
#include "platform/ui/CListUI.h"

#include <algorithm>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/ListRowBookkeeping.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

CListUI::CListUI() {
    EnableScrollBar(true);
}

void* CListUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_LIST) {
        return this;
    }
    if (name == DUI_CTR_ILISTOWNER) {
        return static_cast<IListOwnerUI*>(this);
    }
    return CVerticalLayoutUI::GetInterface(name);
}

IListItemUI* CListUI::ItemAt(int index) const {
    return ListRowBookkeeping::ItemAt(*this, index);
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!CVerticalLayoutUI::AddAt(control, index)) {
        return false;
    }
    ListRowBookkeeping::RowAdded(*this, control, index, m_iCurSel);
    return true;
}

bool CListUI::RemoveAt(int index, bool bDoNotDestroy) {
    if (!CVerticalLayoutUI::RemoveAt(index, bDoNotDestroy)) {
        return false;
    }
    ListRowBookkeeping::RowRemoved(*this, index, m_iCurSel);
    // Rows behind the removed one have moved up, so the old hot index could name a different row.
    m_iHotItem = -1;
    return true;
}

void CListUI::RemoveAll() {
    // Both indexes are reset before the rows go, so neither names a removed row during the base
    // call.
    m_iCurSel = -1;
    m_iHotItem = -1;
    CVerticalLayoutUI::RemoveAll();
}

bool CListUI::SelectItem(int index, bool bTakeFocus, bool bTriggerEvent) {
    // Selecting the current row again does nothing, unless further rows are selected too: then the
    // call goes on to deselect them.
    if (index == m_iCurSel && GetSelectedItems().size() <= 1) {
        return true;
    }
    const int old = m_iCurSel;
    // A negative index skips these checks and clears the selection. For a row the checks come
    // before any change, so a refused row leaves the selection as it was.
    if (index >= 0) {
        IListItemUI* item = ItemAt(index);
        CControlUI* control = GetItemAt(index);
        if (!item || !control->IsVisible() || !control->IsEnabled()) {
            return false;
        }
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (IListItemUI* other = ItemAt(i); other && i != index) {
            other->Select(false);
        }
    }
    m_iCurSel = index;
    if (index >= 0) {
        ItemAt(index)->Select(true);
        EnsureVisible(index);
        if (bTakeFocus) {
            GetItemAt(index)->SetFocus();
        }
    }
    if (bTriggerEvent && m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(index),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CListUI::SelectMultiItem(int index, bool bTakeFocus, bool bTriggerEvent) {
    if (!m_bMultiSelect) {
        return SelectItem(index, bTakeFocus, bTriggerEvent);
    }
    IListItemUI* item = ItemAt(index);
    CControlUI* control = GetItemAt(index);
    if (!item || !control->IsVisible() || !control->IsEnabled()) {
        return false;
    }
    // A row already selected stays so, without a notification and without becoming the current
    // one.
    if (item->IsSelected()) {
        return true;
    }
    const int old = m_iCurSel;
    item->Select(true);
    m_iCurSel = index;
    EnsureVisible(index);
    if (bTakeFocus) {
        control->SetFocus();
    }
    if (bTriggerEvent && m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(index),
                               static_cast<LPARAM>(old));
    }
    return true;
}

bool CListUI::UnSelectItem(int index, bool bOthers) {
    bool changed = false;
    for (int i = 0; i < GetCount(); ++i) {
        // With bOthers the index names the row to spare: index 2 deselects each row except 2.
        const bool target = bOthers ? i != index : i == index;
        IListItemUI* item = ItemAt(i);
        if (target && item && item->IsSelected()) {
            item->Select(false);
            changed = true;
        }
    }
    const std::vector<int> selected = GetSelectedItems();
    if (std::find(selected.begin(), selected.end(), m_iCurSel) == selected.end()) {
        // When the current row lost its selection, the last one still selected takes over: with 1,
        // 4 and 6 selected and 6 current, deselecting 6 makes 4 current. No notification is sent.
        m_iCurSel = selected.empty() ? -1 : selected.back();
    }
    return changed;
}

void CListUI::SetMultiSelect(bool multi) {
    m_bMultiSelect = multi;
    if (!multi && m_iCurSel >= 0) {
        // Leaving multi-select mode keeps only the current row selected.
        UnSelectItem(m_iCurSel, true);
    }
}

std::vector<int> CListUI::GetSelectedItems() const {
    std::vector<int> selected;
    for (int i = 0; i < GetCount(); ++i) {
        if (IListItemUI* item = ItemAt(i); item && item->IsSelected()) {
            selected.push_back(i);
        }
    }
    return selected;
}

void CListUI::OnItemHot(int index, bool hot) {
    if (hot) {
        m_iHotItem = index;
    } else if (m_iHotItem == index) {
        m_iHotItem = -1;
    }
}

void CListUI::EnsureVisible(int index) {
    CControlUI* control = GetItemAt(index);
    // An empty rectangle means there is no visible area to scroll the row into.
    if (!control || m_rcItem.IsEmpty()) {
        return;
    }
    const RECT inset = GetInset();
    const int viewTop = m_rcItem.top + inset.top;
    const int viewBottom = m_rcItem.bottom - inset.bottom;
    const RECT& rc = control->GetPos();
    int offset = 0;
    if (rc.top < viewTop) {
        // The smallest move that shows the row: in a view from 100 to 300, a row from 290 to 320
        // gives 20 and one from 80 to 110 gives -20. A row already inside gives 0 and no
        // scrolling.
        offset = rc.top - viewTop;
    } else if (rc.bottom > viewBottom) {
        offset = rc.bottom - viewBottom;
    }
    if (offset != 0) {
        SetScrollPos(SIZE{m_szScrollPos.cx, m_szScrollPos.cy + offset});
    }
}

void CListUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_KEYDOWN && IsEnabled()) {
        // The selection does not wrap: Up on the first row and Down on the last go to the base
        // class. With nothing selected (-1), Down picks row 0.
        if (event.chKey == VK_UP && m_iCurSel > 0) {
            SelectItem(m_iCurSel - 1, true, true);
            return;
        }
        if (event.chKey == VK_DOWN && m_iCurSel + 1 < GetCount()) {
            SelectItem(m_iCurSel + 1, true, true);
            return;
        }
    }
    CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"multiselect")) {
        SetMultiSelect(ParseBool(value));
    } else {
        CVerticalLayoutUI::SetAttribute(name, value);
    }
}

}  // namespace platform::ui
