#pragma once
// A font of a paint manager, as layouts refer to it by id.

#include <string>

namespace platform::ui {

struct TFontInfo {
    std::wstring sFontName;
    int iSize = 12;        // pixels at 96 DPI, as the layout gives it
    int iScaledSize = 12;  // pixels at the manager's DPI
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    bool bShared = false;
};

}  // namespace platform::ui
