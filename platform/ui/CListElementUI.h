#pragma once
// The base of a one-control list row: index, owner, selected and hot state. A press selects
// the row through its owner (with notification) and sends "itemclick"; a double click sends
// "itemactivate".

#include "platform/ui/CControlUI.h"

namespace platform::ui {

class CListElementUI : public CControlUI, public IListItemUI {
public:
    std::wstring GetClass() const override { return L"ListElementUI"; }
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override { return UIFLAG_WANTRETURN; }
    bool Activate() override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;

    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool bSelect = true) override;
    bool IsHot() const override { return (m_uButtonState & UISTATE_HOT) != 0; }

    void DoEvent(TEventUI& event) override;

protected:
    int m_iIndex = -1;
    bool m_bSelected = false;
    IListOwnerUI* m_pOwner = nullptr;
};

}  // namespace platform::ui
