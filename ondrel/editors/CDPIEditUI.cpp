/*
 * Keeps an edit box from opening its text entry by steering focus, characters and ordinary keys
 * past CEditUI to CControlUI. A press goes to Activate, which announces the click.
 */
#include "ondrel/editors/CDPIEditUI.h"

#include "platform/ui/CPaintManagerUI.h"

using namespace platform::ui;

CControlUI* CDPIEditUI::CreateInstance() {
    return new CDPIEditUI();
}

CDPIEditUI::~CDPIEditUI() = default;

void CDPIEditUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
            // A disabled control falls through to CEditUI instead.
            if (IsEnabled()) {
                CControlUI::DoEvent(event);
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
            Activate();
            return;
        case UIEVENT_CHAR:
            // The text entry never opens, so typed characters change nothing.
            CControlUI::DoEvent(event);
            return;
        case UIEVENT_KEYDOWN:
            if (event.chKey != VK_RETURN) {
                CControlUI::DoEvent(event);
                return;
            }
            // Enter is the one key that still gets the edit box's own handling.
            break;
        default:
            break;
    }
    CEditUI::DoEvent(event);
}

bool CDPIEditUI::Activate() {
    // When the base refuses activation, no click is sent.
    if (!CControlUI::Activate()) {
        return false;
    }
    if (m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
    }
    return true;
}
