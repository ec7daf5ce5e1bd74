#pragma once
// An image string parsed: either a plain file name or key='value' pairs
// (file, res, restype, dest, source, corner, mask, fade, hole, xtiled, ytiled, hsl), the
// modifier string read after it so its values win.

#include <string>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

struct TDrawInfo {
    std::wstring sDrawString;
    std::wstring sDrawModify;
    std::wstring sImageName;
    std::wstring sResType;
    RECT rcDest;
    RECT rcSource;
    RECT rcCorner;
    DWORD dwMask = 0;
    BYTE uFade = 255;
    bool bHole = false;
    bool bTiledX = false;
    bool bTiledY = false;
    bool bHSL = false;

    // Reads image and then modify. Malformed pairs end the reading of that string; the values
    // read so far stay.
    void Parse(std::wstring_view image, std::wstring_view modify);
};

}  // namespace platform::ui
