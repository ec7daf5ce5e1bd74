#pragma once
// A top-level window of the toolkit: created, shown, hidden, centred, moved, closed with a
// result, and run modally. Messages reach HandleMessage on the UI thread; what a subclass
// does not handle goes to DefWindowProc (a close destroys the window; the system commands
// minimise, maximise, restore and close).
//
// ShowModal shows the window, disables its owner and runs a nested message loop until the
// window is destroyed; every other window's messages and timers keep running meanwhile. It
// returns the wParam of the last WM_CLOSE the window received (Close(n) posts WM_CLOSE with
// n), so a close without a result gives 0. A quit seen inside the loop ends it and is passed
// on to the loop outside.

#include <string>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CWindowWnd {
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Null when the window's WM_CREATE handling refuses (returns -1). A size of CW_USEDEFAULT
    // (or 0) lets the layout's size decide.
    HWND Create(HWND hwndParent, std::wstring_view name, DWORD style, DWORD exStyle,
                int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
                int cy = CW_USEDEFAULT, HMENU menu = nullptr);
    HWND Create(HWND hwndParent, std::wstring_view name, DWORD style, DWORD exStyle, const RECT& rc,
                HMENU menu = nullptr);
    void ShowWindow(bool show = true, bool takeFocus = true);
    UINT ShowModal();
    void Close(UINT nRet = IDOK);
    // Over the owner when there is one, else over the screen.
    void CenterWindow();
    void SetIcon(UINT resource);
    UINT GetIcon() const { return m_uIcon; }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void ResizeClient(int cx = -1, int cy = -1);

    virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // The entry of every message: keeps a modal loop's result, then HandleMessage.
    static LRESULT Deliver(CWindowWnd* window, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The last step of destruction: forgets the handle, then OnFinalMessage (which may delete
    // the object).
    static void Finalize(CWindowWnd* window, HWND hwnd);

protected:
    virtual std::wstring GetWindowClassName() const = 0;
    virtual UINT GetClassStyle() const { return 0; }
    virtual void OnFinalMessage(HWND /*hWnd*/) {}

    HWND m_hWnd = nullptr;
    UINT m_uIcon = 0;
};

}  // namespace platform::ui
