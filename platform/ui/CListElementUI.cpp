/*
 * Answers interface queries for a one-control row and resets its state when disabled.
 */
#include "platform/ui/CListElementUI.h"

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

void CListElementUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    // Asks the control rather than the argument, so the resulting state decides.
    if (!IsEnabled()) {
        m_uButtonState = 0;
    }
}

}  // namespace platform::ui
