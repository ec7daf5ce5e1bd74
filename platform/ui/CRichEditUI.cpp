#include "platform/ui/CRichEditUI.h"

#include <algorithm>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CRichEditUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_RICHEDIT) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

std::wstring CRichEditUI::GetText() const {
    std::wstring text;
    for (const Run& run : m_runs) {
        text += run.text;
    }
    return text;
}

void CRichEditUI::SetText(std::wstring_view text) {
    m_runs.clear();
    if (!text.empty()) {
        m_runs.push_back(Run{std::wstring(text), m_dwTextColor});
    }
    m_iFirstVisibleLine = 0;
    Invalidate();
}

void CRichEditUI::AppendText(std::wstring_view text, DWORD color) {
    if (text.empty()) {
        return;
    }
    if (!m_runs.empty() && m_runs.back().color == color) {
        m_runs.back().text += text;
    } else {
        m_runs.push_back(Run{std::wstring(text), color});
    }
    Invalidate();
}

long CRichEditUI::GetTextLength() const {
    long length = 0;
    for (const Run& run : m_runs) {
        for (wchar_t c : run.text) {
            length += c == L'\n' ? 2 : (static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1);
        }
    }
    return length;
}

int CRichEditUI::GetLineCount() const {
    int lines = 1;
    for (const Run& run : m_runs) {
        lines += static_cast<int>(std::count(run.text.begin(), run.text.end(), L'\n'));
    }
    return lines;
}

void CRichEditUI::LineScroll(int lines) {
    m_iFirstVisibleLine = std::clamp(m_iFirstVisibleLine + lines, 0, GetLineCount() - 1);
    Invalidate();
}

void CRichEditUI::EndDown() {
    LineScroll(GetLineCount());
}

void CRichEditUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_CHAR && IsFocused() && IsEnabled() && !m_bReadOnly &&
        event.chKey >= L' ') {
        AppendText(std::wstring(1, event.chKey), m_dwTextColor);
        if (m_pManager) {
            m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
        }
        return;
    }
    if (event.Type == UIEVENT_BUTTONDOWN && IsEnabled() && m_pManager) {
        m_pManager->SetFocus(this);
        return;
    }
    if (event.Type == UIEVENT_SCROLLWHEEL) {
        LineScroll(event.wParam != 0 ? 1 : -1);
        return;
    }
    CControlUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"readonly")) {
        SetReadOnly(ParseBool(value));
    } else if (IEquals(name, L"textcolor")) {
        SetDefaultColor(ParseColor(value));
    } else if (IEquals(name, L"font")) {
        m_iFont = ParseInt(value, -1);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CRichEditUI::PaintText(HDC hDC) {
    for (const Run& run : m_runs) {
        CRenderEngine::DrawText(hDC, m_pManager, m_rcItem, run.text, run.color, m_iFont,
                                DT_WORDBREAK);
    }
}

}  // namespace platform::ui
