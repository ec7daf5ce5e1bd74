#include "platform/ui/CListContainerElementUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/ListItemEvents.h"

namespace platform::ui {

void* CListContainerElementUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_LISTITEM) {
        return static_cast<IListItemUI*>(this);
    }
    if (name == DUI_CTR_LISTCONTAINERELEMENT) {
        return this;
    }
    return CHorizontalLayoutUI::GetInterface(name);
}

bool CListContainerElementUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    if (m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
    }
    return true;
}

void CListContainerElementUI::SetVisible(bool visible) {
    CHorizontalLayoutUI::SetVisible(visible);
    if (!IsVisible() && m_bSelected && m_pOwner) {
        m_pOwner->UnSelectItem(m_iIndex);
    }
}

void CListContainerElementUI::SetOwner(CControlUI* owner) {
    m_pOwner =
        owner ? static_cast<IListOwnerUI*>(owner->GetInterface(DUI_CTR_ILISTOWNER)) : nullptr;
}

bool CListContainerElementUI::Select(bool bSelect) {
    if (!IsEnabled() && bSelect) {
        return false;
    }
    if (m_bSelected == bSelect) {
        return true;
    }
    m_bSelected = bSelect;
    if (bSelect) {
        m_uButtonState |= UISTATE_SELECTED;
    } else {
        m_uButtonState &= ~UISTATE_SELECTED;
    }
    Invalidate();
    return true;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    if (HandleListItemEvent(*this, *this, event)) {
        return;
    }
    CHorizontalLayoutUI::DoEvent(event);
}

}  // namespace platform::ui
