/*
 * Keeps one line of text with a caret and a selection anchor, and turns character, key and mouse
 * events into edits of it. Typing, paste, cut and delete all end in ReplaceSel, which filters,
 * limits and stores; the event code then calls Changed to repaint and notify. A negative caret or
 * anchor stands for the end of the text, so the code clamps both before using them as indexes.
 * TextX maps an index to a pixel and IndexAt maps back through it, both on the text as shown.
 */
#include "platform/ui/CEditUI.h"

#include <algorithm>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/ClipboardHost.h"
#include "platform/ui/IPainter.h"
#include "platform/ui/TFontInfo.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CEditUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_EDIT) {
        return this;
    }
    return CLabelUI::GetInterface(name);
}

// A disabled edit reports no flags, so it offers neither the cursor nor the tab stop.
UINT CEditUI::GetControlFlags() const {
    return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0;
}

void CEditUI::SetMaxChar(int maxChar) {
    // Zero and negative limits are ignored and the old one stays. Text already longer than a new
    // limit is not cut here; the limit acts only when ReplaceSel inserts.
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
    return ReplaceSel(std::wstring_view(&ch, 1));
}

int CEditUI::GetCaret() const {
    const int size = static_cast<int>(m_sText.size());
    // Clamped on each read, because the text can have become shorter since the index was stored:
    // with 5 characters, a stored 8 and a stored -1 both read as 5.
    return m_iCaret < 0 ? size : std::min(m_iCaret, size);
}

void CEditUI::SetSel(int anchor, int caret) {
    const int size = static_cast<int>(m_sText.size());
    // A negative position is turned into the current end here, so it is stored as a fixed index
    // and no longer follows the end of the text.
    m_iAnchor = anchor < 0 ? size : std::min(anchor, size);
    m_iCaret = caret < 0 ? size : std::min(caret, size);
    Invalidate();
}

std::wstring CEditUI::GetSelText() const {
    const int size = static_cast<int>(m_sText.size());
    const int caret = GetCaret();
    const int anchor = m_iAnchor < 0 ? size : std::min(m_iAnchor, size);
    // The selection may run either way: anchor 5 and caret 2 give the 3 characters from index 2,
    // as anchor 2 and caret 5 do.
    return m_sText.substr(std::min(caret, anchor), static_cast<size_t>(std::abs(caret - anchor)));
}

bool CEditUI::ReplaceSel(std::wstring_view text) {
    const int size = static_cast<int>(m_sText.size());
    const int caret = GetCaret();
    const int anchor = m_iAnchor < 0 ? size : std::min(m_iAnchor, size);
    const int from = std::min(caret, anchor);
    const int removed = std::abs(caret - anchor);
    // Control characters (line breaks of a pasted text included) never enter a one-line edit.
    std::wstring inserted;
    for (wchar_t ch : text) {
        if (ch < L' ' || (m_bNumberOnly && (ch < L'0' || ch > L'9'))) {
            continue;
        }
        inserted.push_back(ch);
    }
    // The selected characters leave first, so they count as room: with a maximum of 10, 9
    // characters and 3 of them selected, 10 - (9 - 3) = 4 may be inserted. The excess of a longer
    // paste is cut off. Text already over the maximum gives room 0, not a negative size.
    const int room = std::max(0, m_iMaxChar - (size - removed));
    if (static_cast<int>(inserted.size()) > room) {
        inserted.resize(static_cast<size_t>(room));
    }
    // False tells the caller that the text is unchanged, so no "textchanged" is sent.
    if (inserted.empty() && removed == 0) {
        return false;
    }
    m_sText.replace(static_cast<size_t>(from), static_cast<size_t>(removed), inserted);
    // The selection collapses behind the inserted text: "XY" over indexes 1 to 3 of "abcdef" gives
    // "aXYdef" with caret and anchor at 3.
    m_iCaret = m_iAnchor = from + static_cast<int>(inserted.size());
    return true;
}

// Called by the event code after ReplaceSel returned true; ReplaceSel itself neither repaints nor
// notifies.
void CEditUI::Changed() {
    Invalidate();
    if (m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
    }
}

RECT CEditUI::TextRect() const {
    // The padding is a layout size at 96 DPI, as a label paints it.
    auto scaled = [this](int value) { return m_pManager ? m_pManager->ScaleValue(value) : value; };
    RECT rc = m_rcItem;
    rc.left += scaled(m_rcTextPadding.left);
    rc.top += scaled(m_rcTextPadding.top);
    rc.right -= scaled(m_rcTextPadding.right);
    rc.bottom -= scaled(m_rcTextPadding.bottom);
    return rc;
}

std::wstring CEditUI::ShownText() const {
    // One asterisk for each character keeps the indexes of the shown text equal to those of
    // m_sText, which TextX and the caret rely on.
    return m_bPasswordMode ? std::wstring(m_sText.size(), L'*') : m_sText;
}

int CEditUI::TextX(int index) const {
    const RECT rc = TextRect();
    // Without a manager or painter nothing can be measured, so each index maps to the left edge.
    if (!m_pManager || !m_pManager->GetPainter() || index <= 0) {
        return rc.left;
    }
    const std::wstring shown = ShownText().substr(0, static_cast<size_t>(index));
    return rc.left + m_pManager->GetPainter()
                         ->MeasureText(shown, m_pManager->GetFontInfo(m_iFont), DT_SINGLELINE, 0)
                         .cx;
}

int CEditUI::IndexAt(int x) const {
    const int size = static_cast<int>(m_sText.size());
    for (int i = 0; i < size; ++i) {
        // The middle of a character decides the side: for one drawn from 10 to 18, x = 13 gives
        // the index before it and x = 14 moves on to the next. A point beyond the last character
        // gives the text size.
        if (x < (TextX(i) + TextX(i + 1)) / 2) {
            return i;
        }
    }
    return size;
}

// Caret, selection and copy keys also work in a read-only edit; the keys that alter the text check
// editable themselves.
bool CEditUI::OnKeyDown(TEventUI& event, bool editable) {
    const bool shift = (event.wKeyState & MK_SHIFT) != 0;
    const bool control = (event.wKeyState & MK_CONTROL) != 0;
    const int size = static_cast<int>(m_sText.size());
    const int caret = GetCaret();
    const int anchor = m_iAnchor < 0 ? size : std::min(m_iAnchor, size);
    auto moveTo = [&](int to) {
        // With Shift the anchor stays and the selection grows or shrinks; without it the anchor
        // joins the caret and the selection is gone.
        SetSel(shift ? anchor : to, to);
        return true;
    };
    if (control) {
        switch (event.chKey) {
            case L'A':
                SetSel(0, size);
                return true;
            case L'C':
            case L'X':
                // The key counts as handled, but the clipboard keeps its content; for a password
                // this also stops Ctrl+X from deleting.
                if (m_bPasswordMode || caret == anchor) {
                    return true;
                }
                // Copied before ReplaceSel removes it. In a read-only edit Ctrl+X ends here as a
                // plain copy.
                GetClipboardHost().SetText(GetSelText());
                if (event.chKey == L'X' && editable && ReplaceSel({})) {
                    Changed();
                }
                return true;
            case L'V':
                if (editable && ReplaceSel(GetClipboardHost().GetText())) {
                    Changed();
                }
                return true;
            // Other keys with Ctrl go on to the second switch, so Ctrl+Left acts as Left.
            default:
                break;
        }
    }
    switch (event.chKey) {
        case VK_LEFT:
            // Without Shift, a selection collapses to its edge instead of moving one step: from a
            // selection of 2 to 5, Left goes to 2 and Right to 5.
            return moveTo(shift || caret == anchor ? std::max(0, caret - 1)
                                                   : std::min(caret, anchor));
        case VK_RIGHT:
            return moveTo(shift || caret == anchor ? std::min(size, caret + 1)
                                                   : std::max(caret, anchor));
        case VK_HOME:
            return moveTo(0);
        case VK_END:
            return moveTo(size);
        case VK_BACK:
        case VK_DELETE:
            if (!editable) {
                return true;
            }
            if (caret == anchor) {
                // With no selection the neighbouring character is selected by moving the anchor,
                // and ReplaceSel then removes it. From caret 3, Backspace removes the character at
                // index 2 and Delete the one at index 3. At either end of the text the key does
                // nothing.
                const int other = event.chKey == VK_BACK ? caret - 1 : caret + 1;
                if (other < 0 || other > size) {
                    return true;
                }
                m_iAnchor = other;
            }
            if (ReplaceSel({})) {
                Changed();
            }
            return true;
        default:
            return false;
    }
}

void CEditUI::DoEvent(TEventUI& event) {
    if (TrackHotState(event)) {
        return;
    }
    const bool editable = IsEnabled() && !m_bReadOnly && IsFocused();
    switch (event.Type) {
        case UIEVENT_CHAR:
            if (editable && InsertChar(event.chKey)) {
                Changed();
            }
            return;
        case UIEVENT_KEYDOWN:
            if (!IsFocused() || !IsEnabled()) {
                return;
            }
            // Handled ahead of OnKeyDown and without the editable check, so a read-only edit sends
            // "return" too.
            if (event.chKey == VK_RETURN) {
                if (m_pManager) {
                    m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
                }
                return;
            }
            OnKeyDown(event, editable);
            return;
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled() && m_pManager) {
                m_pManager->SetFocus(this);
                const int index = IndexAt(event.ptMouse.x);
                // Caret and anchor start together at the press; the moves that follow shift only
                // the caret.
                SetSel(index, index);
                m_bSelecting = true;
            }
            return;
        case UIEVENT_DBLCLICK:
            if (IsEnabled() && m_pManager) {
                m_pManager->SetFocus(this);
                // m_bSelecting is not set here, so mouse moves after a double click do not shrink
                // the selection.
                SetSel(0, static_cast<int>(m_sText.size()));
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if (m_bSelecting) {
                const int size = static_cast<int>(m_sText.size());
                SetSel(m_iAnchor < 0 ? size : m_iAnchor, IndexAt(event.ptMouse.x));
            }
            return;
        case UIEVENT_BUTTONUP: {
            // A press and release inside the edit is a click, as on the other clickable
            // controls: a handler may act on the edit being chosen (a row made current).
            const bool pressedHere = m_bSelecting;
            // Cleared before any test, so a release outside the edit ends the drag as well, only
            // without a click.
            m_bSelecting = false;
            if (pressedHere && IsEnabled() && m_rcItem.Contains(event.ptMouse) && m_pManager) {
                m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
            }
            return;
        }
        case UIEVENT_KILLFOCUS:
            // Losing the focus ends a drag in progress; otherwise later mouse moves would still
            // change the selection.
            m_bSelecting = false;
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
    const int size = static_cast<int>(m_sText.size());
    const int caret = GetCaret();
    const int anchor = m_iAnchor < 0 ? size : std::min(m_iAnchor, size);
    const RECT rc = TextRect();
    const bool focused = IsFocused() && IsEnabled();
    if (hDC && focused && caret != anchor) {
        // The selection under the text, in the text colour at a quarter strength.
        const DWORD selection = (m_dwTextColor & 0x00FFFFFFu) | 0x40000000u;
        hDC->FillRect(RECT{TextX(std::min(caret, anchor)), rc.top, TextX(std::max(caret, anchor)),
                           rc.bottom},
                      selection);
    }
    if (m_bPasswordMode) {
        // The label paints the control's own text, so the asterisks take its place for this one
        // call and the real text is put back right after it.
        const std::wstring saved = m_sText;
        m_sText = ShownText();
        CLabelUI::PaintText(hDC);
        m_sText = saved;
    } else {
        CLabelUI::PaintText(hDC);
    }
    if (hDC && focused && !m_bReadOnly) {
        // A steady caret: a blinking one would wake an idle window twice a second.
        const int x = TextX(caret);
        const TFontInfo* font = m_pManager ? m_pManager->GetFontInfo(m_iFont) : nullptr;
        const int lineHeight = font ? font->iScaledSize + 4 : 16;
        // Centred in the text area and kept inside it: from 10 to 40 with a line height of 16, the
        // caret runs from 17 to 33. In a lower edit it is cut to the area.
        const int top = std::max(rc.top, (rc.top + rc.bottom - lineHeight) / 2);
        const int bottom = std::min(rc.bottom, top + lineHeight);
        // A text colour of 0 has no alpha and would leave the caret invisible, so opaque black is
        // used.
        hDC->DrawLine(POINT{x, top}, POINT{x, bottom}, 1, m_dwTextColor ? m_dwTextColor : 0xFF000000u);
    }
}

}  // namespace platform::ui
