#pragma once
// The notification-area icon of a window. What the user does to it arrives at the window as
// its callback message (UIMSG_TRAYICON unless another is given) with wParam the icon id and
// lParam the mouse message (WM_LBUTTONUP, WM_RBUTTONUP ...). The tray host of the display
// shows it (a StatusNotifierItem with a menu); headless, a test acts on it through
// SimulateMouse and ChooseMenuItem.
//
// A desktop tray shows the icon's menu itself, so the icon carries its menu: first the window's
// item (its text is the tooltip; choosing it is the left click on the icon), then the items of
// the menu layout given with SetMenuLayout (the <MenuElement> items a CMenuWnd shows), which
// come back to the window as WM_MENUCLICK with a MenuCmd record, as from a CMenuWnd.
// UI thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CTrayIcon;

// One entry of an icon's menu.
struct TrayMenuItem {
    std::wstring name;  // empty for the window's item
    std::wstring text;
    std::wstring userData;
    bool checked = false;
};

// Shows the icons on a desktop (the display backend installs one; headless there is none).
class ITrayHost {
public:
    virtual ~ITrayHost() = default;
    // The icon was made, or its tooltip, image, visibility or menu changed.
    virtual void OnTrayChanged(const CTrayIcon& icon) = 0;
    // The icon is gone (deleted or destroyed); the host drops what it holds of it.
    virtual void OnTrayRemoved(const CTrayIcon& icon) = 0;
};

// Install before the first icon; the host must outlive every icon. Null: no host.
void SetTrayHost(ITrayHost* host);
ITrayHost* GetTrayHost();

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
    void SetShowIcon();
    void SetHideIcon();

    // Reads the menu's items from a menu layout (a file under the resource path or a layout id
    // of the resource index); false, keeping the items it had, when it cannot be read.
    bool SetMenuLayout(std::wstring_view xml);
    // The window's item, then the layout's items (texts in the current language).
    std::vector<TrayMenuItem> GetMenuItems() const;
    // Acts as choosing the item at index; false for an index out of range or a deleted icon.
    bool ChooseMenuItem(size_t index) const;

    // Posts the callback message as the system does for a mouse action on the icon.
    bool SimulateMouse(UINT mouseMessage) const;
    // The icon of a window, or null (for backends and tests).
    static CTrayIcon* FindFor(HWND hWnd);

private:
    struct LayoutItem {
        std::wstring name;
        std::wstring text;
        std::wstring userData;
        bool resourceText = false;
        bool checked = false;
    };
    void TellHost() const;

    HWND m_hWnd = nullptr;
    UINT m_uIconId = 0;
    UINT m_uMessage = 0;
    std::wstring m_sToolTip;
    bool m_bEnabled = false;
    bool m_bVisible = false;
    std::vector<LayoutItem> m_menu;
};

}  // namespace platform::ui
