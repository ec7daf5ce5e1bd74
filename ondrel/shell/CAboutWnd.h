#pragma once
// The about window (layout "AboutWnd.xml"): the program's revision as a language text. Modal,
// on the opener's stack. UI thread only.

#include "ondrel/shell/SubWindowFrame.h"
#include "platform/ui/WindowImplBase.h"

class CAboutWnd : public platform::ui::WindowImplBase {
public:
    CAboutWnd();

    // "software_ver_label" shows the language text "software_rev_text", resolved through the
    // hidden label "text_test".
    void ShowVersion();

    void InitWindow() override;
    void OnClick(platform::ui::TNotifyUI& msg) override;

protected:
    std::wstring GetWindowClassName() const override { return L"AboutWnd"; }
    std::wstring GetSkinFile() override { return L"AboutWnd.xml"; }
    void OnFinalMessage(platform::ui::HWND) override {}
    platform::ui::LRESULT OnSysCommand(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                       platform::ui::LPARAM lParam, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT HandleCustomMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                              platform::ui::LPARAM lParam,
                                              platform::ui::BOOL& bHandled) override;

private:
    SubWindowFrame frame_;
};
