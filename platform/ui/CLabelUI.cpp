/*
 * Holds the look of a text and paints it in the control's rectangle. Layout attributes are parsed
 * in SetAttribute and stored through the setters, which also ask for a repaint. PaintText picks
 * the colour by the enabled state and leaves the drawing to PaintTextWithColor.
 */
#include "platform/ui/CLabelUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

void* CLabelUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_LABEL) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

void CLabelUI::SetFont(int font) {
    m_iFont = font;
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
    m_dwDisabledTextColor = color;
    Invalidate();
}

void CLabelUI::SetTextStyle(UINT style) {
    m_uTextStyle = style;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT padding) {
    m_rcTextPadding = padding;
    Invalidate();
}

void CLabelUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"font")) {
        // An unusable number falls back to -1, the value of a label that was given no font.
        SetFont(ParseInt(value, -1));
    } else if (IEquals(name, L"textcolor")) {
        SetTextColor(ParseColor(value));
    } else if (IEquals(name, L"disabledtextcolor")) {
        SetDisabledTextColor(ParseColor(value));
    } else if (IEquals(name, L"textpadding")) {
        SetTextPadding(ParseRect(value));
    } else if (IEquals(name, L"align")) {
        // The old alignment bits are cleared first, so that two never add up; the vertical and
        // line flags stay. A value with neither word leaves the text at the left.
        UINT style = m_uTextStyle & ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (value.find(L"center") != std::wstring_view::npos) {
            style |= DT_CENTER;
        } else if (value.find(L"right") != std::wstring_view::npos) {
            style |= DT_RIGHT;
        }
        SetTextStyle(style);
    } else if (IEquals(name, L"multiline") || IEquals(name, L"wordbreak")) {
        UINT style = m_uTextStyle;
        if (ParseBool(value)) {
            // Single line and word break exclude each other, so setting one clears the other. Both
            // attribute names drive this same switch.
            style = (style & ~DT_SINGLELINE) | DT_WORDBREAK;
        } else {
            style = (style & ~DT_WORDBREAK) | DT_SINGLELINE;
        }
        SetTextStyle(style);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CLabelUI::PaintTextWithColor(HDC hDC, DWORD color) {
    const std::wstring text = GetText();
    if (text.empty()) {
        return;
    }
    // The padding is a layout size at 96 DPI, like the control's own.
    auto scaled = [this](int value) { return m_pManager ? m_pManager->ScaleValue(value) : value; };
    // Works on a copy, so m_rcItem stays the full control area; without a manager the padding is
    // used unscaled.
    RECT rc = m_rcItem;
    rc.left += scaled(m_rcTextPadding.left);
    rc.top += scaled(m_rcTextPadding.top);
    rc.right -= scaled(m_rcTextPadding.right);
    rc.bottom -= scaled(m_rcTextPadding.bottom);
    CRenderEngine::DrawText(hDC, m_pManager, rc, text, color, m_iFont, m_uTextStyle);
}

void CLabelUI::PaintText(HDC hDC) {
    PaintTextWithColor(hDC, IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor);
}

}  // namespace platform::ui
