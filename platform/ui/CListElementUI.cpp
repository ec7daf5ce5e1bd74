#include "platform/ui/CListElementUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/ListItemEvents.h"

namespace platform::ui {

void* CListElementUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_LISTITEM) {
        return static_cast<IListItemUI*>(this);
    }
    if (name == DUI_CTR_LISTELEMENT) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

bool CListElementUI::Activate() {
    if (!CControlUI::Activate()) {
        return false;
    }
    if (m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMACTIVATE);
    }
    return true;
}

void CListElementUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    if (!IsVisible() && m_bSelected && m_pOwner) {
        m_pOwner->UnSelectItem(m_iIndex);
    }
}

void CListElementUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!IsEnabled()) {
        m_uButtonState = 0;
    }
}

void CListElementUI::SetOwner(CControlUI* owner) {
    m_pOwner =
        owner ? static_cast<IListOwnerUI*>(owner->GetInterface(DUI_CTR_ILISTOWNER)) : nullptr;
}

bool CListElementUI::Select(bool bSelect) {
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

void CListElementUI::DoEvent(TEventUI& event) {
    if (HandleListItemEvent(*this, *this, event)) {
        return;
    }
    CControlUI::DoEvent(event);
}

}  // namespace platform::ui
