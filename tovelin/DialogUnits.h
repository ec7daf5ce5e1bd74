#pragma once
// Dialog geometry is written in dialog units, which scale with the dialog font: a horizontal
// unit is a quarter of the font's average character width and a vertical unit an eighth of its
// height (the font's base units). Converting with the base units of the dialog's own font keeps
// the proportions of the dialog whatever pixel size the font has.

#include <string>
#include <string_view>

namespace tovelin {

struct DialogBaseUnits {
    int cx = 0;  // average character width, pixels at 96 DPI
    int cy = 0;  // character height, pixels at 96 DPI
};

// Base units of our dialog font (the theme's sans family) at a point size, at 96 DPI: the
// height is the font's line height (1.25 em) and the average width of the Latin letters is
// 0.56 em for that family; both rounded to whole pixels. 8 pt gives 6 x 13, 9 pt 7 x 15.
DialogBaseUnits BaseUnitsForPointSize(int pointSize);

int DialogUnitsToPixelsX(int units, DialogBaseUnits base);
int DialogUnitsToPixelsY(int units, DialogBaseUnits base);

// Rewrites a layout written in dialog units into the toolkit's pixel layout:
//   dlu="x,y,cx,cy" on a control becomes float="true" pos="l,t,r,b" (pixels, relative to its
//   parent), and dlusize="cx,cy" on the window becomes size="w,h" with extraHeightPx added
//   (the caption bar above the dialog's client area).
// Anything else is left as written. A malformed value is left out (the control keeps its
// default position), never guessed.
std::wstring ConvertDialogUnitLayout(std::wstring_view layout, DialogBaseUnits base,
                                     int extraHeightPx);

}  // namespace tovelin
