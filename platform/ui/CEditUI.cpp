#include "platform/ui/CEditUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CEditUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_EDIT) {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const {
    return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0;
}

void CEditUI::SetMaxChar(int maxChar) {
    if (maxChar > 0) {
        m_iMaxChar = maxChar;
    }
}

void CEditUI::SetReadOnly(bool readOnly) {
    m_bReadOnly = readOnly;
    if (readOnly) {
        m_uButtonState |= UISTATE_READONLY;
    } else {
        m_uButtonState &= ~UISTATE_READONLY;
    }
    Invalidate();
}

void CEditUI::SetPasswordMode(bool password) {
    m_bPasswordMode = password;
    Invalidate();
}

bool CEditUI::InsertChar(wchar_t ch) {
    if (ch < L' ') {
        return false;
    }
    if (m_bNumberOnly && (ch < L'0' || ch > L'9')) {
        return false;
    }
    if (static_cast<int>(m_sText.size()) >= m_iMaxChar) {
        return false;
    }
    m_sText.push_back(ch);
    return true;
}

void CEditUI::DoEvent(TEventUI& event) {
    if (TrackHotState(event)) {
        return;
    }
    const bool editable = IsEnabled() && !m_bReadOnly && IsFocused();
    switch (event.Type) {
        case UIEVENT_CHAR:
            if (editable && InsertChar(event.chKey)) {
                Invalidate();
                if (m_pManager) {
                    m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
                }
            }
            return;
        case UIEVENT_KEYDOWN:
            if (!IsFocused() || !IsEnabled()) {
                return;
            }
            if (event.chKey == VK_RETURN) {
                if (m_pManager) {
                    m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
                }
            } else if (event.chKey == VK_BACK && editable && !m_sText.empty()) {
                m_sText.pop_back();
                Invalidate();
                if (m_pManager) {
                    m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
                }
            }
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (IsEnabled() && m_pManager) {
                m_pManager->SetFocus(this);
            }
            return;
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_KILLFOCUS:
            CLabelUI::DoEvent(event);
            if (m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_KILLFOCUS);
            }
            return;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"maxchar")) {
        SetMaxChar(ParseInt(value));
    } else if (IEquals(name, L"numberonly")) {
        SetNumberOnly(ParseBool(value));
    } else if (IEquals(name, L"readonly")) {
        SetReadOnly(ParseBool(value));
    } else if (IEquals(name, L"password")) {
        SetPasswordMode(ParseBool(value));
    } else if (IEquals(name, L"tipvalue")) {
        SetTipValue(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CEditUI::PaintText(HDC hDC) {
    if (m_bPasswordMode) {
        const std::wstring saved = m_sText;
        m_sText.assign(saved.size(), L'*');
        CLabelUI::PaintText(hDC);
        m_sText = saved;
        return;
    }
    CLabelUI::PaintText(hDC);
}

}  // namespace platform::ui
