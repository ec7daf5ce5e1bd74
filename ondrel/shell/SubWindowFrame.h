#pragma once
// The frame behaviour the shell's modal sub-windows share (settings, colour palette, about):
// the title-bar buttons, the system commands, the DPI setter and the repaint on a language
// change. Each window keeps a SubWindowFrame and calls it from its own hooks. UI thread only.

#include <string>

#include "ondrel/shell/ShellMessages.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/UiTypes.h"


class SubWindowFrame {
public:
    // Looks up "closebtn", "maxbtn", "restorebtn", "minbtn", "menubtn" (and "laterbtn" when
    // asked); missing ones stay null.
    void FindTitleBar(platform::ui::CPaintManagerUI& pm, bool withLater);

    // True when the sender was one of the title-bar controls (and was acted on): "closebtn"
    // (and "laterbtn" when closesWithLater) close with result 0, "minbtn", "maxbtn" and
    // "restorebtn" send their system command, "menubtn" does nothing.
    bool HandleTitleBarClick(platform::ui::CWindowWnd& window, platform::ui::CControlUI* sender,
                             bool closesWithLater);

    // SC_CLOSE posts the quit message (so closing a sub-window from its system menu ends the
    // program) and is handled; other commands go to the default processing, after which
    // "maxbtn" and "restorebtn" follow the zoomed state.
    platform::ui::LRESULT HandleSysCommand(platform::ui::CWindowWnd& window,
                                           platform::ui::WPARAM command,
                                           platform::ui::LPARAM lParam, platform::ui::BOOL& handled);

    // Keeps dpi when it is an accepted value, else writes errorText to the debug sink and keeps
    // 96; applies the kept value to the window's own paint manager. Nothing when unchanged.
    void SetDpi(platform::ui::CPaintManagerUI& pm, int dpi, const char* errorText);
    int GetDpi() const { return dpi_; }

    // WM_DPICHANGED: the low word of wParam as the window's DPI, the window moved to the
    // rectangle lParam points to, the root laid out again. Never marks the message handled.
    void OnDpiChanged(platform::ui::HWND hwnd, platform::ui::CPaintManagerUI& pm,
                      platform::ui::WPARAM wParam, platform::ui::LPARAM lParam);
    // Every resource text looked up again.
    static void RepaintForLanguage(platform::ui::HWND hwnd, platform::ui::CPaintManagerUI& pm);

    platform::ui::CControlUI* closeButton = nullptr;
    platform::ui::CControlUI* maxButton = nullptr;
    platform::ui::CControlUI* restoreButton = nullptr;
    platform::ui::CControlUI* minButton = nullptr;
    platform::ui::CControlUI* menuButton = nullptr;
    platform::ui::CControlUI* laterButton = nullptr;

private:
    int dpi_ = 96;
};
