#pragma once
// The text of a list, combo or menu row that is not a label: font, colours for the plain,
// hot, selected and disabled states, padding and alignment, read from the row's attributes
// ("font", "textcolor", "hottextcolor", "selectedtextcolor", "disabledtextcolor",
// "textpadding", "align"). A row given no text colour draws in the theme's text colour, so it
// stays readable on the dark windows.
//
// Threads: the UI thread.

#include <string_view>

#include "platform/ui/IPainter.h"

namespace platform::ui {

class CPaintManagerUI;

class RowText {
public:
    static constexpr DWORD kThemeTextColor = 0xFFE7E9EE;
    static constexpr DWORD kThemeDisabledTextColor = 0xFF5A6170;

    // True when the attribute was one of the text attributes.
    bool SetAttribute(std::wstring_view name, std::wstring_view value);
    // The colour for a row in this state (UISTATE_* bits) and enabled flag.
    DWORD ColorFor(UINT state, bool enabled) const;
    // Draws text in rc less the padding (layout pixels, scaled for the manager's DPI).
    void Paint(IPainter* hDC, CPaintManagerUI* manager, const RECT& rc, std::wstring_view text,
               UINT state, bool enabled) const;

    int font = -1;
    DWORD textColor = 0;
    DWORD hotTextColor = 0;
    DWORD selectedTextColor = 0;
    DWORD disabledTextColor = 0;
    RECT padding;
    UINT style = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
};

}  // namespace platform::ui
