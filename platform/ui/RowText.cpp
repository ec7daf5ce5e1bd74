/*
 * Stores a row's text attributes and draws its text with them. SetAttribute fills the fields,
 * ColorFor picks a colour from them at paint time, and Paint combines that colour with the scaled
 * padding. A colour of 0 means not set, so a value without hex digits falls back just as a missing
 * one does.
 */
#include "platform/ui/RowText.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

bool RowText::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"font")) {
        font = ParseInt(value, -1);
    } else if (IEquals(name, L"textcolor")) {
        textColor = ParseColor(value);
    } else if (IEquals(name, L"hottextcolor")) {
        hotTextColor = ParseColor(value);
    } else if (IEquals(name, L"selectedtextcolor")) {
        selectedTextColor = ParseColor(value);
    } else if (IEquals(name, L"disabledtextcolor")) {
        disabledTextColor = ParseColor(value);
    } else if (IEquals(name, L"textpadding")) {
        padding = ParseRect(value);
    } else if (IEquals(name, L"align")) {
        // DT_LEFT is 0, so clearing these bits already selects left; the vertical centring,
        // single-line and ellipsis bits stay.
        style &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (value.find(L"center") != std::wstring_view::npos) {
            style |= DT_CENTER;
        } else if (value.find(L"right") != std::wstring_view::npos) {
            style |= DT_RIGHT;
        }
    } else {
        return false;
    }
    return true;
}

DWORD RowText::ColorFor(UINT state, bool enabled) const {
    if (!enabled) {
        return disabledTextColor != 0 ? disabledTextColor : kThemeDisabledTextColor;
    }
    const DWORD plain = textColor != 0 ? textColor : kThemeTextColor;
    // Selected is tested before hot, so a row that is both takes the selected colour; if that is
    // 0, the hot colour is tried before the plain one.
    if ((state & UISTATE_SELECTED) != 0 && selectedTextColor != 0) {
        return selectedTextColor;
    }
    if ((state & UISTATE_HOT) != 0 && hotTextColor != 0) {
        return hotTextColor;
    }
    return plain;
}

void RowText::Paint(IPainter* hDC, CPaintManagerUI* manager, const RECT& rc, std::wstring_view text,
                    UINT state, bool enabled) const {
    if (text.empty()) {
        return;
    }
    // Without a manager the padding is used unscaled.
    auto scaled = [manager](int v) { return manager ? manager->ScaleValue(v) : v; };
    const RECT area{rc.left + scaled(padding.left), rc.top + scaled(padding.top),
                    rc.right - scaled(padding.right), rc.bottom - scaled(padding.bottom)};
    CRenderEngine::DrawText(hDC, manager, area, text, ColorFor(state, enabled), font, style);
}

}  // namespace platform::ui
