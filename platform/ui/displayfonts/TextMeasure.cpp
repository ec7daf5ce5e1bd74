/*
 * Answers questions about text by building a throwaway pango layout for each call and reading
 * either its pixel extents or its count of unknown glyphs. The font map and context are made once
 * in the constructor and serve every query, so only the layout is paid for per call. Both queries
 * go through MakeLayout, so they pick fonts in the same way.
 */
#include "platform/ui/displayfonts/TextMeasure.h"

#include <pango/pangocairo.h>

#include "platform/base/Utf.h"
#include "platform/ui/TFontInfo.h"

namespace platform::ui {

struct TextMeasure::State {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
};

namespace {

// The caller owns the returned layout and must g_object_unref it.
PangoLayout* MakeLayout(PangoContext* context, std::wstring_view text, const TFontInfo& font) {
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_new();
    const std::string family = Utf8FromWide(font.sFontName);
    pango_font_description_set_family(description, family.empty() ? "Sans" : family.c_str());
    // An absolute size is in device units, so pango applies no DPI of its own to the already
    // scaled size. Pango counts in 1/PANGO_SCALE of a unit: 16 pixels go in as 16 * 1024 = 16384.
    pango_font_description_set_absolute_size(description, font.iScaledSize * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      font.bBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     font.bItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, description);
    // The layout has taken its own copy of the description, so ours can go.
    pango_font_description_free(description);
    const std::string utf8 = Utf8FromWide(text);
    // The length is in UTF-8 bytes, not characters.
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    return layout;
}

}  // namespace

TextMeasure::TextMeasure() : state_(std::make_unique<State>()) {
    // A font map of its own sees the fonts added to fontconfig before it was made.
    state_->fontMap = pango_cairo_font_map_new();
    state_->context = pango_font_map_create_context(state_->fontMap);
}

TextMeasure::~TextMeasure() {
    g_object_unref(state_->context);
    g_object_unref(state_->fontMap);
}

SIZE TextMeasure::Measure(std::wstring_view text, const TFontInfo& font, int wrapWidth) const {
    PangoLayout* layout = MakeLayout(state_->context, text, font);
    if (wrapWidth > 0) {
        // Without a width pango does not wrap, and only line breaks in the text itself start new
        // lines.
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        // Breaks between words where it can, and inside a word that is wider than the line by
        // itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    PangoRectangle logical{};
    // The logical rectangle, not the ink one: it counts spaces and the full line height, so empty
    // text still has a height.
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return SIZE{logical.width, logical.height};
}

bool TextMeasure::HasAllGlyphs(std::wstring_view text, const TFontInfo& font) const {
    PangoLayout* layout = MakeLayout(state_->context, text, font);
    const int unknown = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    return unknown == 0;
}

}  // namespace platform::ui
