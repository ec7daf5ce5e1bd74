#pragma once
// The panel under a device picture on which the user drags a rubber band: at the end of a drag
// every direct "DeviceKeyButton" item is marked range-selected when the band meets it and
// cleared otherwise, and "click_select_end" is sent about the panel (both parameters 0). Each
// drag replaces the last selection. A press on a child goes to the child; a press and release
// without a move selects nothing and sends nothing. The band itself is not drawn.
// UI thread only.

#include "platform/ui/CVerticalLayoutUI.h"

class CSelectPanelUI : public platform::ui::CVerticalLayoutUI {
public:
    static platform::ui::CControlUI* CreateInstance();
    ~CSelectPanelUI() override;

    std::wstring GetClass() const override { return L"SelectPanel"; }
    void DoEvent(platform::ui::TEventUI& event) override;

    // The last band, normalised (left <= right, top <= bottom); kept until the next drag.
    const platform::ui::RECT& GetBand() const { return m_rcBand; }
    bool IsSelecting() const { return m_bSelecting; }

private:
    platform::ui::POINT m_ptStart;
    platform::ui::POINT m_ptCurrent;
    bool m_bSelecting = false;
    int m_nPressed = 0;
    platform::ui::RECT m_rcBand;
};
