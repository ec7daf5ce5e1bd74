#pragma once
// The about box of the window menu: the program's mark, its name and version and one line on
// what it is, with an OK button. Shown modally over the main dialog.

#include "platform/ui/WindowImplBase.h"

namespace tovelin {

class CAboutDlg : public platform::ui::WindowImplBase {
public:
    void InitWindow() override;
    void Notify(platform::ui::TNotifyUI& msg) override;

protected:
    std::wstring GetWindowClassName() const override { return L"TovelinAboutDlg"; }
    std::wstring GetSkinFile() override;
};

}  // namespace tovelin
