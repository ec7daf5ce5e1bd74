#pragma once
// A list or combo row made of controls laid out in a row. A press on a child that does not
// take the press itself selects the row.

#include "platform/ui/CHorizontalLayoutUI.h"

namespace platform::ui {

class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
public:
    std::wstring GetClass() const override { return L"ListContainerElementUI"; }
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override { return UIFLAG_WANTRETURN; }
    bool Activate() override;
    void SetVisible(bool visible = true) override;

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
