#pragma once
// The base of every control: name, class, interface lookup, text (plain or a language-text id),
// tooltip, user data, visibility, enabled and mouse flags, position and the size hints layouts
// read, attributes from layout files, state bits and painting through the paint manager's
// painter. A control belongs to one paint manager and is used on the UI thread only.

#include <string>
#include <string_view>

#include "platform/ui/UiInterfaces.h"

namespace platform::ui {

class IPainter;
using HDC = IPainter*;

class CControlUI;
using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, void*);

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual std::wstring GetName() const { return m_sName; }
    virtual void SetName(std::wstring_view name) { m_sName = name; }
    virtual std::wstring GetClass() const { return L"ControlUI"; }
    // The object as the named interface (DUI_CTR_*), or null.
    virtual void* GetInterface(std::wstring_view name);
    virtual UINT GetControlFlags() const { return 0; }
    // The control's action (a button's click); false when it is disabled or hidden.
    virtual bool Activate();

    virtual CPaintManagerUI* GetManager() const { return m_pManager; }
    virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
    virtual CControlUI* GetParent() const { return m_pParent; }

    // In resource-text mode the text is a language-text id and GetText returns the text of
    // the current language (looked up at every call, so a language switch shows at once).
    virtual std::wstring GetText() const;
    virtual void SetText(std::wstring_view text);
    bool IsResourceText() const { return m_bResourceText; }
    void SetResourceText(bool resourceText);

    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD color);
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD color);
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int size);
    std::wstring GetBkImage() const { return m_sBkImage; }
    void SetBkImage(std::wstring_view image);
    DWORD GetForeColor() const { return m_dwForeColor; }
    void SetForeColor(DWORD color);
    std::wstring GetForeImage() const { return m_sForeImage; }
    void SetForeImage(std::wstring_view image);
    // Colour after the skin's colour adjustment (none here: the colour as given).
    DWORD GetAdjustColor(DWORD color) const { return color; }

    // Position in window pixels; SetPos is what layouts call.
    virtual const RECT& GetPos() const { return m_rcItem; }
    virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
    int GetWidth() const { return m_rcItem.Width(); }
    int GetHeight() const { return m_rcItem.Height(); }
    virtual RECT GetPadding() const;
    virtual void SetPadding(RECT padding);
    // Fixed sizes are layout pixels at 96 DPI; the getters give them scaled for the DPI.
    virtual int GetFixedWidth() const;
    virtual void SetFixedWidth(int cx);
    virtual int GetFixedHeight() const;
    virtual void SetFixedHeight(int cy);
    int GetMinWidth() const;
    void SetMinWidth(int cx);
    int GetMaxWidth() const;
    void SetMaxWidth(int cx);
    int GetMinHeight() const;
    void SetMinHeight(int cy);
    int GetMaxHeight() const;
    void SetMaxHeight(int cy);
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool isFloat);
    // A float control's place inside its parent (layout pixels).
    RECT GetFloatPos() const { return m_rcFloat; }
    virtual SIZE EstimateSize(SIZE available);

    std::wstring GetToolTip() const;
    void SetToolTip(std::wstring_view text) { m_sToolTip = text; }
    std::wstring GetUserToolTitle() const { return m_sUserToolTitle; }
    void SetUserToolTitle(std::wstring_view title) { m_sUserToolTitle = title; }
    std::wstring GetUserToolText() const { return m_sUserToolText; }
    void SetUserToolText(std::wstring_view text) { m_sUserToolText = text; }
    std::wstring GetUserData() const { return m_sUserData; }
    void SetUserData(std::wstring_view data) { m_sUserData = data; }
    UINT_PTR GetTag() const { return m_pTag; }
    void SetTag(UINT_PTR tag) { m_pTag = tag; }
    std::wstring GetVirtualWnd() const;
    void SetVirtualWnd(std::wstring_view name) { m_sVirtualWnd = name; }

    // Visible is the control's own flag and its container's (intern) visibility together.
    virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
    virtual void SetVisible(bool visible = true);
    virtual void SetInternVisible(bool visible = true);
    // Enabled is the control's own flag and that of every container it sits in: inside a
    // disabled container a control takes no click, hot state, focus or key and draws disabled,
    // and it is live again once the container is enabled (its own flag is never touched).
    virtual bool IsEnabled() const;
    // Sets the own flag. Disabling also takes the focus and the hot state from the control and
    // from everything inside it.
    virtual void SetEnabled(bool enabled = true);
    virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
    virtual void SetMouseEnabled(bool enabled = true) { m_bMouseEnabled = enabled; }
    virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
    virtual void SetKeyboardEnabled(bool enabled = true) { m_bKeyboardEnabled = enabled; }
    virtual bool IsFocused() const { return m_bFocused; }
    virtual void SetFocus();
    // Focus bookkeeping of the paint manager; not a request for focus.
    void SetFocusedState(bool focused) { m_bFocused = focused; }

    // The state bits UISTATE_* (hot, pushed, captured, selected ...).
    UINT GetState() const { return m_uButtonState; }
    void SetState(UINT state) { m_uButtonState = state; }
    bool IsHot() const { return (m_uButtonState & UISTATE_HOT) != 0; }
    bool IsPushed() const { return (m_uButtonState & UISTATE_PUSHED) != 0; }

    virtual CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags);

    void Invalidate();
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    void NeedUpdate();
    void NeedParentUpdate();

    void Init();
    virtual void DoInit() {}
    // Event runs DoEvent; DoEvent is what controls override.
    void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);

    // Attribute names compare without case; unknown names are ignored.
    virtual void SetAttribute(std::wstring_view name, std::wstring_view value);
    // A list written as name="value" name2="value2".
    void ApplyAttributeList(std::wstring_view list);

    virtual bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintForeColor(HDC hDC);
    virtual void PaintForeImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    // Draws an image string (a file name or key='value' pairs) over the control.
    bool DrawImage(HDC hDC, std::wstring_view image, std::wstring_view modify = {});

protected:
    // The hot state follows the pointer: set on entering while enabled, cleared on leaving.
    // True when the event was one of those two and has been handled.
    bool TrackHotState(const TEventUI& event);

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    std::wstring m_sName;
    std::wstring m_sText;
    std::wstring m_sToolTip;
    std::wstring m_sUserToolTitle;
    std::wstring m_sUserToolText;
    std::wstring m_sUserData;
    std::wstring m_sVirtualWnd;
    std::wstring m_sBkImage;
    std::wstring m_sForeImage;
    UINT_PTR m_pTag = 0;
    RECT m_rcItem;
    RECT m_rcPaint;
    RECT m_rcPadding;
    RECT m_rcFloat;
    SIZE m_cxyFixed;
    SIZE m_cxyMin;
    SIZE m_cxyMax{9999, 9999};
    DWORD m_dwBackColor = 0;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwForeColor = 0;
    int m_nBorderSize = 0;
    UINT m_uButtonState = 0;
    bool m_bResourceText = false;
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bUpdateNeeded = true;
};

}  // namespace platform::ui
