#pragma once
// A place in a layout for a native window: when one is attached, it follows the control's
// position and visibility. The configurator attaches none, so only the control's own work is
// done. UI thread only.

#include "platform/ui/CControlUI.h"

class CWndUI : public platform::ui::CControlUI {
public:
    static platform::ui::CControlUI* CreateInstance();
    ~CWndUI() override;

    std::wstring GetClass() const override { return L"Wnd"; }
    void SetPos(platform::ui::RECT rc, bool bNeedInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;

    // The hosted window (none by default); it is placed and shown at once.
    void Attach(platform::ui::HWND hWnd);
    platform::ui::HWND GetHWND() const { return m_hWnd; }

private:
    void PlaceHostedWindow();

    platform::ui::HWND m_hWnd = nullptr;
};
