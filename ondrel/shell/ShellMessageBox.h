#pragma once
// The modal message box of every confirmation and notice: layout "XML_MSG" with a title, a
// text, a confirm, a cancel and a close button. Callers pass language-text ids (resource-text
// flag 1) or ready texts (0). UI thread only; the caller's windows and timers keep running
// while it is open.

#include <string>

#include "platform/ui/WindowImplBase.h"

// Button modes.
constexpr int kMsgConfirmOnly = 0;
constexpr int kMsgConfirmCancel = 1;

class CMsgWnd : public platform::ui::WindowImplBase {
public:
    CMsgWnd();

    void InitWindow() override;
    void OnClick(platform::ui::TNotifyUI& msg) override;
    platform::ui::LRESULT OnSysCommand(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                       platform::ui::LPARAM lParam, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT HandleCustomMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                              platform::ui::LPARAM lParam,
                                              platform::ui::BOOL& bHandled) override;

    // An empty or null title keeps the layout's.
    void SetTitle(const wchar_t* title);
    // An empty or null text keeps the layout's text and its resource-text mode.
    void SetText(const wchar_t* text, int resourceText);
    // 48, 72, 96, 120, 144, 168 or 192; any other value gives 96 (with a debug line). The value
    // goes to every window of the toolkit.
    void SetDpi(int dpi);
    int GetDpi() const { return m_nDpi; }
    // 0: confirm only; 1: confirm and cancel; other modes leave the layout's buttons.
    void SetButtons(int mode);

protected:
    std::wstring GetWindowClassName() const override { return L"MsgWnd"; }
    std::wstring GetSkinFile() override { return L"XML_MSG"; }
    void OnFinalMessage(platform::ui::HWND hWnd) override;

private:
    platform::ui::CControlUI* m_pCloseBtn = nullptr;
    int m_nDpi = 96;
};

// Shows the box modally over parent (may be null) and returns 1 when the user confirmed, 0
// when the box was closed any other way.
unsigned int ShowMessageBox(platform::ui::HWND parent, const wchar_t* title, const wchar_t* text,
                            int dpi, int resourceText, int buttons);
