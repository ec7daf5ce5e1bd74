#pragma once
// A one-line text entry with a caret and a selection. Typing (character events while focused,
// input-method text included) replaces the selection at the caret, within the maximum number
// of characters and, in digits-only mode, digits only; each change sends "textchanged".
// Left, Right, Home and End move the caret (with Shift they extend the selection), Backspace
// and Delete remove, Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste through
// the clipboard host (never copying out of a password edit). A click places the caret and,
// released inside the edit, sends "click"; a drag selects, a double click selects all. Return sends "return"; leaving the edit (focus moves
// away) sends "killfocus" through the paint manager.

#include "platform/ui/CLabelUI.h"

namespace platform::ui {

class CEditUI : public CLabelUI {
public:
    std::wstring GetClass() const override { return L"EditUI"; }
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override;
    void DoEvent(TEventUI& event) override;

    int GetMaxChar() const { return m_iMaxChar; }
    void SetMaxChar(int maxChar);
    bool IsNumberOnly() const { return m_bNumberOnly; }
    void SetNumberOnly(bool numberOnly) { m_bNumberOnly = numberOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordMode(bool password);
    std::wstring GetTipValue() const { return m_sTipValue; }
    void SetTipValue(std::wstring_view tip) { m_sTipValue = tip; }

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;

    // Caret and selection as character indexes (clamped to the text); the selection is the
    // range between its anchor and the caret.
    int GetCaret() const;
    void SetSel(int anchor, int caret);
    std::wstring GetSelText() const;
    // Replaces the selection as typing does (filtered, within the maximum); false when nothing
    // could be inserted or removed.
    bool ReplaceSel(std::wstring_view text);

private:
    bool InsertChar(wchar_t ch);
    void Changed();
    int IndexAt(int x) const;
    int TextX(int index) const;
    RECT TextRect() const;
    std::wstring ShownText() const;
    bool OnKeyDown(TEventUI& event, bool editable);

    int m_iMaxChar = 255;
    bool m_bNumberOnly = false;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    std::wstring m_sTipValue;
    int m_iCaret = -1;  // -1: at the end of the text
    int m_iAnchor = -1;
    bool m_bSelecting = false;
};

}  // namespace platform::ui
