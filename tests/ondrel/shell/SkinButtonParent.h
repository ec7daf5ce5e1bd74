// A main window stand-in with a skin button near its top right corner, where the main window has
// it: the skin chooser opens beside that button.
#pragma once

#include <string>

#include "platform/ui/WindowImplBase.h"

namespace shell_test {

class SkinButtonParent : public platform::ui::WindowImplBase {
protected:
    std::wstring GetWindowClassName() const override { return L"SkinParentWnd"; }
    std::wstring GetSkinFile() override {
        return L"<Window size=\"800,572\"><HorizontalLayout><Control/>"
               L"<Button name=\"skinbtn\" width=\"40\" height=\"40\" padding=\"0,16,96,0\"/>"
               L"</HorizontalLayout></Window>";
    }
};

}  // namespace shell_test
