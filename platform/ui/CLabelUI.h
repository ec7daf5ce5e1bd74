/*
 * Declares the text control that other text controls build on: derived classes read the protected
 * look fields directly and may override PaintText.
 */
#pragma once
// A text with a font id, colours and an alignment.

#include "platform/ui/CControlUI.h"

namespace platform::ui {

class CLabelUI : public CControlUI {
public:
    std::wstring GetClass() const override { return L"LabelUI"; }
    void* GetInterface(std::wstring_view name) override;

    int GetFont() const { return m_iFont; }
    void SetFont(int font);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD color);
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT style);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT padding);

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;

protected:
    // For derived classes that need a colour other than the two PaintText chooses between; empty
    // text draws nothing.
    void PaintTextWithColor(HDC hDC, DWORD color);

    int m_iFont = -1;
    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    UINT m_uTextStyle = 0x0004 | 0x0020;  // vertically centred, single line
    // Kept in unscaled layout units and scaled only while painting, so the getter returns what was
    // set.
    RECT m_rcTextPadding;
};

}  // namespace platform::ui
