#pragma once
// Attribute value readers of the layout files and the text comparisons of the toolkit.
// Every reader accepts any text: what it cannot read gives the stated default.

#include <string>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

// Compares ignoring the case of ASCII and Latin letters, as the toolkit's comparisons do.
bool IEquals(std::wstring_view a, std::wstring_view b);
std::wstring ToLower(std::wstring_view text);

bool ParseBool(std::wstring_view value);
// A decimal integer with optional sign; leading blanks skipped; fallback when no digit.
int ParseInt(std::wstring_view value, int fallback = 0);
// "#AARRGGBB", "#RRGGBB", "0xAARRGGBB" or plain hex; RRGGBB gets an opaque alpha.
DWORD ParseColor(std::wstring_view value);
// "l,t,r,b"; missing numbers are 0.
RECT ParseRect(std::wstring_view value);
// "cx,cy"
SIZE ParseSize(std::wstring_view value);

}  // namespace platform::ui
