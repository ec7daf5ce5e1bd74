#pragma once
// What every list or combo row shares, whatever control it is made of: its index and owner,
// the selected and hot states, and the row's mouse and key handling. A row class derives from
// ListRow<its control base> and adds its interface name and what is its own. A layout marks
// the row shown selected first with selected="true"; its owner adopts it when it is added.
// "hotbkcolor" and "selectedbkcolor" fill the row under the pointer and the selected row.
//
// Threads: the UI thread.

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/ListItemEvents.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

template <typename Base>
class ListRow : public Base, public IListItemUI {
public:
    UINT GetControlFlags() const override { return UIFLAG_WANTRETURN; }

    bool Activate() override {
        if (!CControlUI::Activate()) {
            return false;
        }
        if (this->m_pManager) {
            this->m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
        }
        return true;
    }

    // A selected row that is hidden is unselected through its owner.
    void SetVisible(bool visible = true) override {
        Base::SetVisible(visible);
        if (!this->IsVisible() && m_bSelected && m_pOwner) {
            m_pOwner->UnSelectItem(m_iIndex);
        }
    }

    void SetAttribute(std::wstring_view name, std::wstring_view value) override {
        if (IEquals(name, L"hotbkcolor")) {
            m_dwHotBkColor = ParseColor(value);
            this->Invalidate();
            return;
        }
        if (IEquals(name, L"selectedbkcolor")) {
            m_dwSelectedBkColor = ParseColor(value);
            this->Invalidate();
            return;
        }
        if (!IEquals(name, L"selected")) {
            Base::SetAttribute(name, value);
            return;
        }
        const bool selected = ParseBool(value);
        if (!m_pOwner) {
            Select(selected);
        } else if (selected) {
            m_pOwner->SelectItem(m_iIndex, false, false);
        } else {
            m_pOwner->UnSelectItem(m_iIndex);
        }
    }

    // The selected colour over the hot one over the row's own background.
    void PaintBkColor(HDC hDC) override {
        const DWORD color = m_bSelected && m_dwSelectedBkColor != 0 ? m_dwSelectedBkColor
                            : IsHot() && m_dwHotBkColor != 0        ? m_dwHotBkColor
                                                                    : 0;
        if (color == 0) {
            Base::PaintBkColor(hDC);
            return;
        }
        CRenderEngine::DrawColor(hDC, this->m_rcPaint, color);
    }

    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* owner) override {
        m_pOwner =
            owner ? static_cast<IListOwnerUI*>(owner->GetInterface(DUI_CTR_ILISTOWNER)) : nullptr;
    }
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool bSelect = true) override {
        if (!this->IsEnabled() && bSelect) {
            return false;
        }
        if (m_bSelected == bSelect) {
            return true;
        }
        m_bSelected = bSelect;
        if (bSelect) {
            this->m_uButtonState |= UISTATE_SELECTED;
        } else {
            this->m_uButtonState &= ~UISTATE_SELECTED;
        }
        this->Invalidate();
        return true;
    }
    bool IsHot() const override { return (this->m_uButtonState & UISTATE_HOT) != 0; }

    void DoEvent(TEventUI& event) override {
        if (HandleListItemEvent(*this, *this, event)) {
            return;
        }
        Base::DoEvent(event);
    }

protected:
    // The control's own estimate, with rowHeight (scaled for the DPI) when it sets no height.
    SIZE EstimateWithRowHeight(SIZE available, int rowHeight) {
        SIZE size = Base::EstimateSize(available);
        if (size.cy == 0) {
            size.cy = this->m_pManager ? this->m_pManager->ScaleValue(rowHeight) : rowHeight;
        }
        return size;
    }

    int m_iIndex = -1;
    bool m_bSelected = false;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwSelectedBkColor = 0;
    IListOwnerUI* m_pOwner = nullptr;
};

}  // namespace platform::ui
