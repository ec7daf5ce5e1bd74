#pragma once
// The base of the skinned windows: at WM_CREATE it builds the skin file's layout (asking the
// window's CreateControl for unknown tags), attaches it to the window's paint manager, takes
// the window's notifications and calls InitWindow. The message path: the window's own
// handlers (OnCreate, OnClose, OnDestroy, OnSize, OnSysCommand and the mouse handlers), then
// HandleCustomMessage with a handled flag, then the paint manager (controls, control timers),
// then the default processing. Notify passes every notification to the message maps; the base
// map sends "click" to OnClick.

#include <string>

#include "platform/ui/CNotifyPump.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CWindowWnd.h"

namespace platform::ui {

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
public:
    WindowImplBase();
    ~WindowImplBase() override;

    virtual void InitWindow() {}
    void Notify(TNotifyUI& msg) override;
    // The frame buttons: "closebtn" closes (result 0), "minbtn", "maxbtn" and "restorebtn"
    // send the system commands.
    virtual void OnClick(TNotifyUI& msg);
    CControlUI* CreateControl(const wchar_t* pstrClass) override;
    std::wstring QueryControlText(const std::wstring& id, const std::wstring& type) override;
    LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    virtual LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnGetMinMaxInfo(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CPaintManagerUI& GetPaintManager() { return m_pm; }

protected:
    virtual std::wstring GetSkinFolder() { return {}; }
    virtual std::wstring GetSkinFile() = 0;
    void OnFinalMessage(HWND hWnd) override;

    CPaintManagerUI m_pm;
};

}  // namespace platform::ui
