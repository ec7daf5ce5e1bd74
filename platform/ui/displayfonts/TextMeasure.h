#pragma once
// Measures text as the display draws it: pango over fontconfig, so the program's own fonts
// (LoadPrivateFonts first) are used, at the pixel size of the font at the window's DPI.

#include <memory>
#include <string_view>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

struct TFontInfo;

class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // The pixel size of text in font (its scaled size); wrapped at wrapWidth when that is
    // positive, one line otherwise.
    SIZE Measure(std::wstring_view text, const TFontInfo& font, int wrapWidth = 0) const;
    // True when every character of text has a glyph in the fonts pango picks for it.
    bool HasAllGlyphs(std::wstring_view text, const TFontInfo& font) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::ui
