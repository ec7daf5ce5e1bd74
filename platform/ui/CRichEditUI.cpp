/*
 * Holds text as coloured runs and flows them into wrapped lines anew at each paint. Until
 * something is appended there are no stored runs: GetRuns builds one from the base class text each
 * time it is asked. AppendText turns that into stored runs, and SetText goes back. The stored
 * first line is only a request, which PaintText fits to the wrapped lines; it records the line
 * really shown, and the wheel scrolls from there.
 */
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

const std::vector<CRichEditUI::Run>& CRichEditUI::GetRuns() const {
    if (!m_bPlainText) {
        return m_runs;
    }
    // Taken when asked, so a language switch and a colour set after the text both show.
    const std::wstring text = CControlUI::GetText();
    // In this mode the returned reference is to a buffer that the next call rebuilds, so a caller
    // must copy what it wants to keep, as AppendText does.
    m_languageRuns.clear();
    if (!text.empty()) {
        m_languageRuns.push_back(Run{text, m_dwTextColor});
    }
    return m_languageRuns;
}

std::wstring CRichEditUI::GetText() const {
    std::wstring text;
    for (const Run& run : GetRuns()) {
        text += run.text;
    }
    return text;
}

void CRichEditUI::SetText(std::wstring_view text) {
    CControlUI::SetText(text);
    m_bPlainText = true;
    m_runs.clear();
    m_iFirstVisibleLine = 0;
    m_bFollowEnd = false;
    Invalidate();
}

void CRichEditUI::AppendText(std::wstring_view text, DWORD color) {
    if (text.empty()) {
        return;
    }
    if (m_bPlainText) {
        // The first append freezes the present text and colour into a stored run, which later
        // language or colour changes no longer reach. GetRuns must be called before the flag is
        // cleared, or it would return the empty m_runs.
        m_runs = GetRuns();
        m_bPlainText = false;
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
    for (const Run& run : GetRuns()) {
        for (wchar_t c : run.text) {
            // "a\nb" gives 1 + 2 + 1 = 4. A character above 0xFFFF fits one wchar_t only where
            // that type is 32 bits wide, and counts as the two units of its surrogate pair.
            length += c == L'\n' ? 2 : (static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1);
        }
    }
    return length;
}

int CRichEditUI::GetLineCount() const {
    // Starting at 1 gives empty text one line, which also keeps the upper bound in LineScroll from
    // falling below 0, as std::clamp requires. Wrapping is not counted: "a\nb\n" has 3 lines at
    // any width.
    int lines = 1;
    for (const Run& run : GetRuns()) {
        lines += static_cast<int>(std::count(run.text.begin(), run.text.end(), L'\n'));
    }
    return lines;
}

void CRichEditUI::SetInset(RECT inset) {
    m_rcInset = inset;
    Invalidate();
}

void CRichEditUI::LineScroll(int lines) {
    m_bFollowEnd = false;
    m_iFirstVisibleLine = std::clamp(m_iFirstVisibleLine + lines, 0, GetLineCount() - 1);
    Invalidate();
}

void CRichEditUI::EndDown() {
    LineScroll(GetLineCount());
    // Must come after LineScroll, which clears the flag.
    m_bFollowEnd = true;
}

void CRichEditUI::DoEvent(TEventUI& event) {
    // The lower limit of a blank keeps out control characters such as backspace and return. Typed
    // text goes to the end, and the notification follows the change so that a listener reads the
    // new text.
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
        // The stored line can lie past what is shown. With 50 unwrapped lines, 10 of them fitting,
        // EndDown stores 49 while the paint starts at 40; a step back from 49 would still show 40,
        // but from 40 it shows 39.
        if (m_iShownFirstLine >= 0) {
            m_iFirstVisibleLine = m_iShownFirstLine;
        }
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
    } else if (IEquals(name, L"inset")) {
        SetInset(ParseRect(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CRichEditUI::PaintText(HDC hDC) {
    if (!hDC) {
        return;
    }
    auto scaled = [this](int v) { return m_pManager ? m_pManager->ScaleValue(v) : v; };
    const RECT area{m_rcItem.left + scaled(m_rcInset.left), m_rcItem.top + scaled(m_rcInset.top),
                    m_rcItem.right - scaled(m_rcInset.right),
                    m_rcItem.bottom - scaled(m_rcInset.bottom)};
    if (area.IsEmpty()) {
        return;
    }
    const TFontInfo* font = m_pManager ? m_pManager->GetFontInfo(m_iFont) : nullptr;
    constexpr UINT kStyle = DT_SINGLELINE | DT_NOPREFIX;
    // At least 1, because the height is a divisor below and the step of the drawing loop.
    const int lineHeight =
        std::max(1, static_cast<int>(hDC->MeasureText(L"Ag", font, kStyle, 0).cy));

    // Lay the runs out: a piece is text of one colour at one place of one line.
    struct Piece {
        std::wstring text;
        DWORD color;
        int x;
        int width;
    };
    std::vector<std::vector<Piece>> lines(1);
    int x = area.left;
    auto place = [&](std::wstring_view word, DWORD color) {
        const int width = static_cast<int>(hDC->MeasureText(word, font, kStyle, 0).cx);
        // With an area from 0 to 100 and x at 80, a word 30 wide would end at 110 and so starts a
        // new line. A word at the line start is placed even when it is too wide; it then overflows
        // and is clipped.
        if (x + width > area.right && x > area.left) {
            lines.emplace_back();
            x = area.left;
        }
        std::vector<Piece>& line = lines.back();
        // Touching pieces of one colour are joined, so they are drawn with one call.
        if (!line.empty() && line.back().color == color && line.back().x + line.back().width == x) {
            line.back().text += word;
            line.back().width += width;
        } else {
            line.push_back(Piece{std::wstring(word), color, x, width});
        }
        x += width;
    };
    for (const Run& run : GetRuns()) {
        std::wstring_view rest = run.text;
        while (!rest.empty()) {
            if (rest.front() == L'\n') {
                lines.emplace_back();
                x = area.left;
                rest.remove_prefix(1);
                continue;
            }
            // One word with the blanks after it, so a wrapped line starts with a word.
            size_t end = 0;
            while (end < rest.size() && rest[end] != L' ' && rest[end] != L'\n') {
                ++end;
            }
            // At least one character is taken here, since the front is no line break: either the
            // word or the blanks are not empty. That keeps the outer loop moving.
            while (end < rest.size() && rest[end] == L' ') {
                ++end;
            }
            place(rest.substr(0, end), run.color);
            rest.remove_prefix(end);
        }
    }
    // The empty line after a final line break is not worth a line of the view.
    if (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }

    const int total = static_cast<int>(lines.size());
    const int visible = std::max(1, area.Height() / lineHeight);
    // The first line that still fills the view: 50 lines with 10 fitting give 40, and fewer lines
    // than fit give 0.
    const int lastFirst = std::max(0, total - visible);
    const int first = m_bFollowEnd ? lastFirst : std::clamp(m_iFirstVisibleLine, 0, lastFirst);
    m_iShownFirstLine = first;

    hDC->PushClip(area);
    int y = area.top;
    // Runs on while any part of a line is inside, so the last line may be cut by the clip.
    for (int i = first; i < total && y < area.bottom; ++i, y += lineHeight) {
        for (const Piece& piece : lines[static_cast<size_t>(i)]) {
            const RECT rc{piece.x, y, std::max(piece.x + piece.width, area.right), y + lineHeight};
            CRenderEngine::DrawText(hDC, m_pManager, rc, piece.text, piece.color, m_iFont, kStyle);
        }
    }
    hDC->PopClip();
}

}  // namespace platform::ui
