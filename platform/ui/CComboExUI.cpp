/*
 * Adds a typed text to the combo and makes it the text the control shows. CComboUI's keys, wheel
 * and drop list all choose through the virtual SelectItem, so they reach the override here, which
 * copies the row's text. CComboUI paints GetText, so the edit text appears without paint code of
 * its own.
 */
#include "platform/ui/CComboExUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CComboExUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_COMBOEX) {
        return this;
    }
    return CComboUI::GetInterface(name);
}

void CComboExUI::SetEditText(std::wstring_view text) {
    // The limit counts wchar_t units. The cast relies on SetMaxChar refusing values below 1.
    m_sEditText = text.substr(0, static_cast<size_t>(m_iMaxChar));
    Invalidate();
}

void CComboExUI::SetMaxChar(int maxChar) {
    if (maxChar > 0) {
        m_iMaxChar = maxChar;
    }
}

bool CComboExUI::SelectItem(int index, bool bTakeFocus, bool bTriggerEvent) {
    const int old = m_iCurSel;
    // The base is told not to notify, so that the edit text is already the new row's when the
    // handler for "itemselect" runs.
    if (!CComboUI::SelectItem(index, bTakeFocus, false)) {
        return false;
    }
    // Choosing the current row again keeps what was typed over it.
    if (old == m_iCurSel) {
        return true;
    }
    if (CControlUI* row = GetItemAt(m_iCurSel)) {
        m_sEditText = row->GetText();
    }
    if (bTriggerEvent && m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, static_cast<WPARAM>(m_iCurSel),
                               static_cast<LPARAM>(old));
    }
    return true;
}

void CComboExUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_CHAR && IsFocused() && IsEnabled()) {
        const wchar_t ch = event.chKey;
        // Control characters lie below the space, so Backspace and Enter add nothing here; they
        // are handled as key presses. A refused character is still consumed.
        if (ch >= L' ' && (!m_bNumberOnly || (ch >= L'0' && ch <= L'9')) &&
            static_cast<int>(m_sEditText.size()) < m_iMaxChar) {
            m_sEditText.push_back(ch);
            Invalidate();
            if (m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
            }
        }
        return;
    }
    if (event.Type == UIEVENT_KEYDOWN && IsFocused() && event.chKey == VK_BACK) {
        if (!m_sEditText.empty()) {
            m_sEditText.pop_back();
            Invalidate();
            if (m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
            }
        }
        return;
    }
    if (event.Type == UIEVENT_KEYDOWN && IsFocused() && event.chKey == VK_RETURN) {
        if (m_pManager) {
            m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
        }
        return;
    }
    if (event.Type == UIEVENT_BUTTONDOWN && IsEnabled() && m_pManager) {
        // Focus comes before the base opens the list, because typing is accepted only while
        // focused.
        m_pManager->SetFocus(this);
    }
    CComboUI::DoEvent(event);
}

void CComboExUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"maxchar")) {
        SetMaxChar(ParseInt(value));
    } else if (IEquals(name, L"numberonly")) {
        SetNumberOnly(ParseBool(value));
    } else if (IEquals(name, L"edittext")) {
        SetEditText(value);
    } else {
        CComboUI::SetAttribute(name, value);
    }
}

}  // namespace platform::ui
