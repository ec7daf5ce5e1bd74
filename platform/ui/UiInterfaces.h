#pragma once
// The records and small interfaces the toolkit passes around: an event for a control, a
// notification for a window, and the callbacks a window hands to the builder and the paint
// manager.

#include <string>

#include "platform/ui/UiDefines.h"

namespace platform::ui {

class CControlUI;
class CPaintManagerUI;

struct TEventUI {
    int Type = 0;
    CControlUI* pSender = nullptr;
    uint32_t dwTimestamp = 0;
    POINT ptMouse;
    wchar_t chKey = 0;
    WORD wKeyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A notification {type, sender, wParam, lParam}; sVirtualWnd names the virtual window of
// the sender, when it has one, so a window's notify pump can pass it on.
struct TNotifyUI {
    std::wstring sType;
    std::wstring sVirtualWnd;
    CControlUI* pSender = nullptr;
    uint32_t dwTimestamp = 0;
    POINT ptMouse;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees every window message before the paint manager's own handling; setting bHandled stops it.
class IMessageFilterUI {
public:
    virtual ~IMessageFilterUI() = default;
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// The window's creation callback of the layout builder: a new control for a tag the
// built-ins do not know, or null.
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(const wchar_t* pstrClass) = 0;
};

// Asked for the text of a resource-text control whose id the language texts do not hold.
class IQueryControlText {
public:
    virtual ~IQueryControlText() = default;
    virtual std::wstring QueryControlText(const std::wstring& id, const std::wstring& type) = 0;
};

class IListItemUI;

// What a list or combo offers its rows.
class IListOwnerUI {
public:
    virtual ~IListOwnerUI() = default;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) = 0;
    virtual bool SelectMultiItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) {
        return SelectItem(iIndex, bTakeFocus, bTriggerEvent);
    }
    virtual bool UnSelectItem(int /*iIndex*/, bool /*bOthers*/ = false) { return false; }
    virtual bool IsMultiSelect() const { return false; }
    virtual void DoEvent(TEventUI& event) = 0;
    virtual void OnItemHot(int /*iIndex*/, bool /*bHot*/) {}
};

class IListItemUI {
public:
    virtual ~IListItemUI() = default;
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int iIndex) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    virtual void SetOwner(CControlUI* pOwner) = 0;
    virtual bool IsSelected() const = 0;
    // Marks the row; owners call it, so it sends nothing itself.
    virtual bool Select(bool bSelect = true) = 0;
    virtual bool IsHot() const = 0;
};

}  // namespace platform::ui
