#pragma once
// An edit box that shows a value but does not take typing: taking the focus opens no text
// entry, and a press sends "click" (while enabled and visible) so the window can offer its own
// way of entering the value. UI thread only.

#include "platform/ui/CEditUI.h"

class CDPIEditUI : public platform::ui::CEditUI {
public:
    static platform::ui::CControlUI* CreateInstance();
    ~CDPIEditUI() override;

    std::wstring GetClass() const override { return L"CDPIEditUI"; }
    void DoEvent(platform::ui::TEventUI& event) override;
    // The control's own activation; on success sends "click" about the control.
    bool Activate() override;
};
