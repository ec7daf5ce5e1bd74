#pragma once
// The notification-area icon of a window. What the user does to it arrives at the window as
// its callback message (UIMSG_TRAYICON unless another is given) with wParam the icon id and
// lParam the mouse message (WM_LBUTTONUP, WM_RBUTTONUP ...). The display backend shows it;
// headless, a test acts on it through SimulateMouse.

#include <string>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CTrayIcon {
public:
    CTrayIcon() = default;
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    void CreateTrayIcon(HWND hWnd, UINT iconId, std::wstring_view toolTip, UINT message = 0);
    void DeleteTrayIcon();
    bool SetTooltipText(std::wstring_view toolTip);
    std::wstring GetTooltipText() const { return m_sToolTip; }
    bool SetIcon(UINT iconId);
    UINT GetIconId() const { return m_uIconId; }
    UINT GetMessage() const { return m_uMessage; }
    HWND GetHWND() const { return m_hWnd; }
    bool IsVisible() const { return m_bVisible; }
    void SetShowIcon() { m_bVisible = m_bEnabled; }
    void SetHideIcon() { m_bVisible = false; }

    // Posts the callback message as the system does for a mouse action on the icon.
    bool SimulateMouse(UINT mouseMessage) const;
    // The icon of a window, or null (for backends and tests).
    static CTrayIcon* FindFor(HWND hWnd);

private:
    HWND m_hWnd = nullptr;
    UINT m_uIconId = 0;
    UINT m_uMessage = 0;
    std::wstring m_sToolTip;
    bool m_bEnabled = false;
    bool m_bVisible = false;
};

}  // namespace platform::ui
