#pragma once
// A list row registered with the control factory as "CCloudShareListItemUI": the update row's
// hot frame and events, with the frame drawn while the row is not selected.

#include "platform/ui/CListContainerElementUI.h"

class CCloudShareListItemUI : public platform::ui::CListContainerElementUI {
public:
    static platform::ui::CControlUI* CreateInstance() { return new CCloudShareListItemUI; }
    std::wstring GetClass() const override { return L"CloudShareListItemUI"; }
    void DoEvent(platform::ui::TEventUI& event) override;
    void PaintBorder(platform::ui::HDC hDC) override;
};
