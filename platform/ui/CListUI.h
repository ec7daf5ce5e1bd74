#pragma once
// A scrolling column of rows (label rows or container rows). One row is selected, or several
// in multi-select mode; selecting with notification sends "itemselect" (wParam the new row,
// lParam the previous one). EnsureVisible scrolls a row into view.

#include <vector>

#include "platform/ui/CVerticalLayoutUI.h"

namespace platform::ui {

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();
    std::wstring GetClass() const override { return L"ListUI"; }
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index, bool bDoNotDestroy = false) override;
    void RemoveAll() override;

    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int index, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    bool SelectMultiItem(int index, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    bool UnSelectItem(int index, bool bOthers = false) override;
    // Selects the row as the user does: with the focus, into view, with "itemselect".
    bool SelectItemActivate(int index) { return SelectItem(index, true, true); }
    bool IsMultiSelect() const override { return m_bMultiSelect; }
    void SetMultiSelect(bool multi);
    std::vector<int> GetSelectedItems() const;
    int GetHotItem() const { return m_iHotItem; }
    void OnItemHot(int index, bool hot) override;
    // Scrolls so the row is wholly inside the visible area.
    void EnsureVisible(int index);

    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    IListItemUI* ItemAt(int index) const;

    int m_iCurSel = -1;
    int m_iHotItem = -1;
    bool m_bMultiSelect = false;
};

}  // namespace platform::ui
