/*
 * Paints boxes, text and images with cairo and pango onto a surface the caller supplies. A frame
 * runs SetTarget, BeginFrame, the drawing and clip calls, then EndFrame; between frames cr_ is
 * null and the drawing calls return at once, while measuring text still works. Text goes through
 * LayoutFor, images through ImageFor, DrawImagePart and ScaledPart. The layout and scaled-image
 * caches each pair a list, newest first, with a map of iterators into it: a hit moves the entry to
 * the front and trimming takes from the back. BeginFrame sets dpi_, on which image choice, tile
 * sizes and the default font depend.
 */
#include "platform/ui/display/CairoPainter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/base/Utf.h"
#include "platform/ui/TFontInfo.h"

namespace platform::ui {

namespace {

// 150 % scaling: at 144 dpi and above ImageFor tries the "@2x" file first, while 120 dpi still
// takes the plain one.
constexpr int kTwoTimesImagesFromDpi = 144;

// Shift 16 is red, 8 green, 0 blue: 0x336699 with shift 16 gives 0x33 = 51, and 51 / 255 = 0.2.
double Channel(DWORD color, int shift) {
    return ((color >> shift) & 0xFF) / 255.0;
}

// A colour whose alpha byte is 0 is meant opaque, as the layouts write #RRGGBB.
double Alpha(DWORD color) {
    // 0x00FF0000 gives 1.0 and 0x80FF0000 about 0.5, so the faintest colour that can be asked for
    // has alpha byte 1.
    const DWORD alpha = color >> 24;
    return alpha == 0 ? 1.0 : alpha / 255.0;
}

// Adds four quarter circles clockwise from the top right corner; cairo_arc joins each to the point
// before it with a straight line, which makes the sides.
void RoundedPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Keeps opposite arcs from crossing: a 20 x 10 box asked for radius 8 gets 5.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Makes every pixel of the mask colour transparent (the image-string "mask" key).
void ApplyMask(cairo_surface_t* image, DWORD mask) {
    // Pending drawing must reach the memory before the pixels are touched directly, and
    // cairo_surface_mark_dirty below tells cairo that they changed.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const uint32_t rgb = mask & 0x00FFFFFFu;
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may exceed width * 4, so rows are found through it.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            // Pixels are premultiplied, so the channels of a translucent pixel are not its plain
            // colour; only fully opaque ones are compared.
            if ((row[x] >> 24) == 0xFF && (row[x] & 0x00FFFFFFu) == rgb) {
                row[x] = 0;
            }
        }
    }
    cairo_surface_mark_dirty(image);
}

// Glyph masks larger than this (pixels) are not kept; such texts draw straight from the layout.
constexpr int kLargestTextMask = 256 * 256;

}  // namespace

// Releases the layout and the mask and takes from maskBytes_ the same stride times height that
// DrawText added. The list and map entries are left to the caller.
void CairoPainter::FreeCachedText(CachedText& cached) {
    g_object_unref(cached.layout);
    if (cached.mask) {
        maskBytes_ -= static_cast<size_t>(cairo_image_surface_get_stride(cached.mask)) *
                      cairo_image_surface_get_height(cached.mask);
        cairo_surface_destroy(cached.mask);
    }
}

void CairoPainter::TrimTextCache() {
    // The front entry stays even when it alone is over the limit, because LayoutFor and DrawText
    // go on using a reference to it after trimming.
    while (layoutOrder_.size() > 1 &&
           (layoutOrder_.size() > kLayoutCacheSize || maskBytes_ > kTextMaskBytes)) {
        auto& oldest = layoutOrder_.back();
        // The key lives in the list node, so the map entry goes first and the node last.
        layouts_.erase(oldest.first);
        FreeCachedText(oldest.second);
        layoutOrder_.pop_back();
    }
}

CairoPainter::CairoPainter() {
    // One context for every layout: our frames draw untransformed with the default font
    // options, so the layouts need not follow each frame's cairo context.
    pango_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
}

CairoPainter::~CairoPainter() {
    if (cr_) {
        cairo_destroy(cr_);
    }
    // An image that could not be loaded is cached with a null surface.
    for (auto& [key, image] : images_) {
        if (image.surface) {
            cairo_surface_destroy(image.surface);
        }
    }
    // The lists own the layouts and surfaces and the maps hold iterators into them, so freeing
    // through the lists releases each once.
    for (auto& [key, cached] : layoutOrder_) {
        FreeCachedText(cached);
    }
    for (auto& [key, part] : scaledOrder_) {
        cairo_surface_destroy(part);
    }
    for (auto& [key, description] : fonts_) {
        pango_font_description_free(description);
    }
    g_object_unref(pango_);
}

// Stores the pointer without taking a reference: the surface must live until EndFrame has flushed
// it, and must not be changed between BeginFrame and EndFrame.
void CairoPainter::SetTarget(cairo_surface_t* surface) {
    target_ = surface;
}

void CairoPainter::BeginFrame(const RECT& invalid, int dpi) {
    // Drops the context of an earlier frame that was not ended.
    if (cr_) {
        cairo_destroy(cr_);
        cr_ = nullptr;
    }
    dpi_ = dpi;
    frame_ = invalid;
    // The whole rectangle counts as one part until SetFrameParts says otherwise.
    frameParts_.assign(1, invalid);
    clips_.clear();
    clip_ = invalid;
    // Runs before target_ is tested, so a target set by the callback is used for this frame.
    if (beforeFrame_) {
        beforeFrame_();
    }
    // With no target cr_ stays null: the drawing calls do nothing and EndFrame returns without
    // calling afterFrame_.
    if (!target_) {
        return;
    }
    cr_ = cairo_create(target_);
    cairo_rectangle(cr_, invalid.left, invalid.top, invalid.Width(), invalid.Height());
    cairo_clip(cr_);
}

// Call it after BeginFrame, which resets the parts. It does not narrow cairo's clip; the list is
// what EndFrame passes to afterFrame_, and an empty one leaves the whole rectangle in place.
void CairoPainter::SetFrameParts(const std::vector<RECT>& parts) {
    if (!parts.empty()) {
        frameParts_ = parts;
    }
}

void CairoPainter::EndFrame() {
    if (!cr_) {
        return;
    }
    // Clips still open are popped, so that each cairo_save has its restore before the context
    // goes.
    while (!clips_.empty()) {
        PopClip();
    }
    cairo_destroy(cr_);
    cr_ = nullptr;
    // The pixels must be complete in the surface before afterFrame_ is told which parts changed.
    cairo_surface_flush(target_);
    if (afterFrame_) {
        afterFrame_(frameParts_);
    }
}

// Every clip is a rectangle in window pixels, so the clip in force is the rectangle clip_. A
// clip that contains it changes nothing and is not given to cairo: the containers around a
// small repainted place each clip to their own box, which holds the place.
void CairoPainter::PushClip(const RECT& rc) {
    if (!cr_) {
        return;
    }
    RECT next;
    // No overlap leaves an empty clip, and IsClippedOut then holds for whatever is drawn inside
    // it.
    if (!IntersectRect(&next, clip_, rc)) {
        next = RECT{};
    }
    // With a clip of 0,0,100,100, pushing 0,0,200,200 leaves it as it is, while pushing
    // 50,50,150,150 narrows it to 50,50,100,100.
    const bool narrows = next != clip_;
    // A level is recorded even when nothing narrows, so that PushClip and PopClip stay paired; the
    // flag tells PopClip whether there is a cairo_restore to do.
    clips_.push_back(ClipLevel{clip_, narrows});
    clip_ = next;
    if (narrows) {
        cairo_save(cr_);
        // cairo intersects rc with its current clip itself; the max calls turn an inverted
        // rectangle into an empty one.
        cairo_rectangle(cr_, rc.left, rc.top, std::max(0, rc.Width()), std::max(0, rc.Height()));
        cairo_clip(cr_);
    }
}

void CairoPainter::PopClip() {
    if (!cr_ || clips_.empty()) {
        return;
    }
    if (clips_.back().narrowed) {
        cairo_restore(cr_);
    }
    clip_ = clips_.back().outer;
    clips_.pop_back();
}

// Compares with the tracked rectangle clip_, so skipping hidden drawing costs no cairo call.
bool CairoPainter::IsClippedOut(const RECT& rc) const {
    RECT visible;
    return !IntersectRect(&visible, clip_, rc);
}

// Does not check cr_: the callers have done so. The source stays set until the next call that
// replaces it.
void CairoPainter::SetColor(DWORD color) {
    cairo_set_source_rgba(cr_, Channel(color, 16), Channel(color, 8), Channel(color, 0),
                          Alpha(color));
}

void CairoPainter::FillRect(const RECT& rc, DWORD color) {
    if (!cr_ || rc.IsEmpty() || IsClippedOut(rc)) {
        return;
    }
    SetColor(color);
    cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
    cairo_fill(cr_);
}

void CairoPainter::FillGradient(const RECT& rc, DWORD from, DWORD to, bool vertical) {
    if (!cr_ || rc.IsEmpty() || IsClippedOut(rc)) {
        return;
    }
    // The pattern spans the edges of rc and not the clip, so a partial repaint gives the same
    // colours as a full one.
    cairo_pattern_t* pattern = vertical
                                   ? cairo_pattern_create_linear(0, rc.top, 0, rc.bottom)
                                   : cairo_pattern_create_linear(rc.left, 0, rc.right, 0);
    cairo_pattern_add_color_stop_rgba(pattern, 0, Channel(from, 16), Channel(from, 8),
                                      Channel(from, 0), Alpha(from));
    cairo_pattern_add_color_stop_rgba(pattern, 1, Channel(to, 16), Channel(to, 8),
                                      Channel(to, 0), Alpha(to));
    cairo_set_source(cr_, pattern);
    cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
    cairo_fill(cr_);
    // The context holds its own reference to the pattern, so ours can go.
    cairo_pattern_destroy(pattern);
}

void CairoPainter::DrawRect(const RECT& rc, int lineSize, DWORD color) {
    if (!cr_ || rc.IsEmpty() || lineSize <= 0) {
        return;
    }
    SetColor(color);
    // Four bands on whole pixels: the pixels a stroke would cover, without the stroker's cost
    // (every bordered control draws one).
    const int l = lineSize;
    // When the bands would meet there is no inside left and the box is filled whole: with line
    // size 5, a box 10 high would leave the side bands a height of 0.
    if (rc.Width() <= 2 * l || rc.Height() <= 2 * l) {
        cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
    } else {
        cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), l);
        cairo_rectangle(cr_, rc.left, rc.bottom - l, rc.Width(), l);
        // The side bands run between the top and bottom ones. For a 100 x 30 box with line size 2
        // they are 26 high and start 2 below the top.
        cairo_rectangle(cr_, rc.left, rc.top + l, l, rc.Height() - 2 * l);
        cairo_rectangle(cr_, rc.right - l, rc.top + l, l, rc.Height() - 2 * l);
    }
    cairo_fill(cr_);
}

void CairoPainter::FillRoundRect(const RECT& rc, int radius, DWORD color) {
    if (!cr_ || rc.IsEmpty()) {
        return;
    }
    SetColor(color);
    RoundedPath(cr_, rc.left, rc.top, rc.Width(), rc.Height(), radius);
    cairo_fill(cr_);
}

void CairoPainter::DrawRoundRect(const RECT& rc, int radius, int lineSize, DWORD color) {
    if (!cr_ || rc.IsEmpty() || lineSize <= 0) {
        return;
    }
    SetColor(color);
    // cairo centres a stroke on its path, so the path is inset by half the line to keep the border
    // inside rc: a 2 px line runs along offset 1 and covers 0 to 2.
    const double half = lineSize / 2.0;
    cairo_set_line_width(cr_, lineSize);
    RoundedPath(cr_, rc.left + half, rc.top + half, rc.Width() - lineSize,
                rc.Height() - lineSize, radius);
    cairo_stroke(cr_);
}

void CairoPainter::DrawLine(POINT from, POINT to, int lineSize, DWORD color) {
    if (!cr_ || lineSize <= 0) {
        return;
    }
    SetColor(color);
    cairo_set_line_width(cr_, lineSize);
    // Odd widths on pixel centres, so a 1 px line covers one row of pixels.
    const double offset = (lineSize % 2) ? 0.5 : 0;
    // An even width needs no offset: a 2 px horizontal line at y = 5 covers rows 4 and 5.
    cairo_move_to(cr_, from.x + offset, from.y + offset);
    cairo_line_to(cr_, to.x + offset, to.y + offset);
    cairo_stroke(cr_);
}

void CairoPainter::FillPie(const RECT& rc, float startDegrees, float sweepDegrees, DWORD color) {
    if (!cr_ || rc.IsEmpty()) {
        return;
    }
    SetColor(color);
    cairo_save(cr_);
    // A unit circle about the box centre, scaled by half the width and height, becomes the ellipse
    // that fills rc.
    cairo_translate(cr_, rc.left + rc.Width() / 2.0, rc.top + rc.Height() / 2.0);
    cairo_scale(cr_, rc.Width() / 2.0, rc.Height() / 2.0);
    const double start = startDegrees * M_PI / 180.0;
    const double end = (startDegrees + sweepDegrees) * M_PI / 180.0;
    cairo_move_to(cr_, 0, 0);
    // Angle 0 points right and positive angles run clockwise on screen, so start -90 with sweep 90
    // is the top right quarter. cairo_arc raises an end below the start by full turns, so a sweep
    // of -90 needs the negative arc or it would cover 270 degrees.
    if (sweepDegrees >= 0) {
        cairo_arc(cr_, 0, 0, 1, start, end);
    } else {
        cairo_arc_negative(cr_, 0, 0, 1, start, end);
    }
    cairo_close_path(cr_);
    // Restores the transform and clip state only; the path is not part of what cairo saves, so it
    // is still there to fill.
    cairo_restore(cr_);
    cairo_fill(cr_);
}

PangoFontDescription* CairoPainter::FontFor(const TFontInfo* font) {
    // Without a font the size is 12 px at 96 dpi, so 18 px at 144 dpi. It is at least 1.
    const int px = font ? std::max(1, font->iScaledSize) : std::max(1, 12 * dpi_ / 96);
    auto key = std::make_tuple(font ? font->sFontName : std::wstring(), px,
                               font && font->bBold, font && font->bItalic);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) {
        // The description belongs to fonts_ and is freed in the destructor; callers must not free
        // it.
        return it->second;
    }
    PangoFontDescription* description = pango_font_description_new();
    const std::string family = font && !font->sFontName.empty()
                                   ? Utf8FromWide(font->sFontName)
                                   : std::string("Noto Sans");
    // The layouts name families of their own; fontconfig falls back per script after them.
    pango_font_description_set_family(description, (family + ",Noto Sans,Noto Sans CJK SC,"
                                                             "Noto Sans Thai,sans-serif")
                                                       .c_str());
    // An absolute size is in device units, so pango does not scale by a resolution of its own on
    // top of px.
    pango_font_description_set_absolute_size(description, px * PANGO_SCALE);
    if (font && font->bBold) {
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    }
    if (font && font->bItalic) {
        pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    }
    fonts_.emplace(std::move(key), description);
    return description;
}

// Finds or builds the layout and moves it to the front of the cache. The reference is good until a
// later call evicts the entry, so use it before asking for another text.
CairoPainter::CachedText& CairoPainter::LayoutFor(std::wstring_view text, const TFontInfo* font,
                                                  UINT style, int width, int height) {
    const bool singleLine = (style & DT_SINGLELINE) != 0;
    const bool wraps = (style & DT_WORDBREAK) != 0 && !singleLine;
    // An ellipsis needs a width to cut at, so without one the flag has no effect.
    const bool ellipsis = (style & DT_END_ELLIPSIS) != 0 && width > 0;
    const bool aligned = (style & (DT_CENTER | DT_RIGHT)) != 0;
    // Only what changes the layout is in the key, so texts of different boxes share one.
    const bool widthUsed = width > 0 && ((style & DT_WORDBREAK) != 0 || ellipsis || aligned);
    // The height matters only to multi-line text that ends in an ellipsis, where it limits how
    // many lines show.
    const bool heightUsed = ellipsis && !singleLine && height > 0;
    std::string key;
    key.reserve(text.size() * sizeof(wchar_t) + 64);
    // The default font's size follows dpi_, so that goes into the key; the minus sign keeps 96 dpi
    // apart from a font of 96 px.
    key += std::to_string(font ? font->iScaledSize : -dpi_);
    key += font && font->bBold ? 'b' : '-';
    key += font && font->bItalic ? 'i' : '-';
    key += font && font->bUnderline ? 'u' : '-';
    // The vertical flags are left out because DrawText places the finished layout itself.
    key += std::to_string(style & (DT_SINGLELINE | DT_WORDBREAK | DT_END_ELLIPSIS | DT_CENTER |
                                   DT_RIGHT));
    key += ',';
    // A left-aligned single line without an ellipsis stores 0 here, so boxes 100 and 200 wide
    // share one entry.
    key += std::to_string(widthUsed ? width : 0);
    key += ',';
    key += std::to_string(heightUsed ? height : 0);
    key += ',';
    if (font) {
        key += Utf8FromWide(font->sFontName);
    }
    key += '\x1f';
    // The text's own code units: a hit costs no conversion.
    key.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    if (auto it = layouts_.find(key); it != layouts_.end()) {
        // splice moves the list node without copying it, so the iterator kept in layouts_ stays
        // valid.
        layoutOrder_.splice(layoutOrder_.begin(), layoutOrder_, it->second);
        return it->second->second;
    }

    const std::string utf8 = Utf8FromWide(text);
    PangoLayout* layout = pango_layout_new(pango_);
    pango_layout_set_font_description(layout, FontFor(font));
    if (font && font->bUnderline) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    if (singleLine) {
        std::string shown = utf8;
        // A line break is shown as a space here, and single paragraph mode keeps other separators
        // from starting a new line.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
    } else {
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    }
    if (widthUsed) {
        // pango needs the width for alignment as well as for wrapping and the ellipsis.
        pango_layout_set_width(layout, width * PANGO_SCALE);
        if (wraps) {
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
    }
    if (ellipsis) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        if (heightUsed) {
            pango_layout_set_height(layout, height * PANGO_SCALE);
        }
    }
    if ((style & DT_CENTER) != 0) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    } else if ((style & DT_RIGHT) != 0) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    }
    CachedText cached;
    cached.layout = layout;
    // Measured once and stored, so MeasureText and the vertical placement in DrawText cost nothing
    // on a hit.
    pango_layout_get_pixel_size(layout, &cached.size.cx, &cached.size.cy);
    // The key is copied into the list first and then moved into the map, since trimming needs it
    // to find the map entry.
    layoutOrder_.emplace_front(key, cached);
    layouts_.emplace(std::move(key), layoutOrder_.begin());
    TrimTextCache();
    return layoutOrder_.front().second;
}

void CairoPainter::DrawText(const RECT& rc, std::wstring_view text, DWORD color,
                            const TFontInfo* font, UINT style) {
    // Text never shows outside its box (ink that would leave it is clipped to it below).
    if (!cr_ || text.empty() || rc.IsEmpty() || IsClippedOut(rc)) {
        return;
    }
    CachedText& cached = LayoutFor(text, font, style, rc.Width(), rc.Height());
    const int height = cached.size.cy;
    double y = rc.top;
    if ((style & DT_VCENTER) != 0) {
        // Text 17 high in a box of 30 starts 6.5 below the top, which the floor below makes 6.
        // Text taller than the box gets a negative offset and sticks out evenly at both ends.
        y = rc.top + (rc.Height() - height) / 2.0;
    } else if ((style & DT_BOTTOM) != 0) {
        y = rc.bottom - height;
    }
    // A whole pixel row, so that the mask and the layout drawn directly land in the same place.
    const int top = static_cast<int>(std::floor(y));
    // The first draw only records the ink box, the second may build the mask, and later ones reuse
    // it. maskTried is set even when the text is too large, so the test is made once.
    if (!cached.inkKnown) {
        cached.inkKnown = true;
        PangoRectangle logical;
        pango_layout_get_pixel_extents(cached.layout, &cached.ink, &logical);
    } else if (!cached.maskTried) {
        // Drawn a second time: from now on the glyphs come from a mask rasterised once (a text
        // drawn only once, as most of a window's first frame, is not worth one).
        cached.maskTried = true;
        const PangoRectangle& ink = cached.ink;
        if (ink.width > 0 && ink.height > 0 && ink.width * ink.height <= kLargestTextMask) {
            cached.mask = cairo_image_surface_create(CAIRO_FORMAT_A8, ink.width, ink.height);
            cairo_t* c = cairo_create(cached.mask);
            // Moves the ink's top left corner to the mask's origin; ink.x and ink.y can be
            // negative when glyphs reach outside the logical box.
            cairo_move_to(c, -ink.x, -ink.y);
            pango_cairo_show_layout(c, cached.layout);
            cairo_destroy(c);
            cairo_surface_flush(cached.mask);
            maskBytes_ += static_cast<size_t>(cairo_image_surface_get_stride(cached.mask)) *
                          ink.height;
            // The text drawn now is the newest entry, so trimming keeps it.
            TrimTextCache();
        }
    }
    const PangoRectangle& ink = cached.ink;
    // A text of spaces has a layout but no ink, and nothing to draw.
    if (ink.width <= 0 || ink.height <= 0) {
        return;
    }
    // The ink box in window pixels: the layout's origin is at rc.left and top, and the ink is
    // relative to it.
    const RECT inkBox{rc.left + ink.x, top + ink.y, rc.left + ink.x + ink.width,
                      top + ink.y + ink.height};
    // Text that stays inside its box needs no clip of its own.
    const bool inside = inkBox.left >= rc.left && inkBox.top >= rc.top &&
                        inkBox.right <= rc.right && inkBox.bottom <= rc.bottom;
    if (!inside) {
        cairo_save(cr_);
        cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
        cairo_clip(cr_);
    }
    SetColor(color);
    if (cached.mask) {
        // The mask holds coverage and the colour comes from the source, so one cached text serves
        // any colour.
        cairo_mask_surface(cr_, cached.mask, inkBox.left, inkBox.top);
    } else {
        cairo_move_to(cr_, rc.left, top);
        pango_cairo_show_layout(cr_, cached.layout);
        // Showing the layout leaves a current point behind; clearing it keeps the next shape's
        // path from starting with it.
        cairo_new_path(cr_);
    }
    if (!inside) {
        cairo_restore(cr_);
    }
}

SIZE CairoPainter::MeasureText(std::wstring_view text, const TFontInfo* font, UINT style,
                               int maxWidth) {
    if (text.empty()) {
        const int px = font ? font->iScaledSize : 12;
        return SIZE{0, px};
    }
    // Alignment and the ellipsis would tie the result to the box, so they are dropped to get the
    // text's own size. maxWidth then counts only with DT_WORDBREAK.
    const UINT measureStyle = style & ~(DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS);
    return LayoutFor(text, font, measureStyle, maxWidth, 0).size;
}

int CairoPainter::CountMissingGlyphs(std::wstring_view text, const TFontInfo* font) {
    // Goes through the same cache and needs no open frame; width and height 0 leave the text
    // unlimited.
    PangoLayout* layout = LayoutFor(text, font, DT_SINGLELINE, 0, 0).layout;
    return pango_layout_get_unknown_glyphs_count(layout);
}

// Returns the cached surface, which the painter keeps, or nullptr when the file cannot be read.
// *factor is the number of image pixels per layout unit, 2 for an "@2x" file.
cairo_surface_t* CairoPainter::ImageFor(const std::wstring& file, double* factor) {
    const bool wantTwoTimes = dpi_ >= kTwoTimesImagesFromDpi;
    // The wanted resolution is in the key, so a window that moves to another DPI gets the other
    // file.
    auto key = std::make_pair(file, wantTwoTimes);
    auto it = images_.find(key);
    if (it == images_.end()) {
        CachedImage cached;
        std::filesystem::path path(file);
        if (wantTwoTimes) {
            std::filesystem::path twoTimes = path;
            twoTimes.replace_filename(path.stem().string() + "@2x" + path.extension().string());
            std::error_code error;
            if (std::filesystem::exists(twoTimes, error)) {
                cairo_surface_t* image = cairo_image_surface_create_from_png(twoTimes.c_str());
                // cairo reports a failed load through the status and not a null pointer, and the
                // error surface is released like any other.
                if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
                    cached.surface = image;
                    cached.factor = 2;
                } else {
                    cairo_surface_destroy(image);
                }
            }
        }
        // Reached when no "@2x" file is wanted, found or readable.
        if (!cached.surface) {
            cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
            if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
                cached.surface = image;
            } else {
                // Not a PNG cairo can read: drawn as nothing, and not tried again.
                cairo_surface_destroy(image);
            }
        }
        it = images_.emplace(key, cached).first;
    }
    *factor = it->second.factor;
    return it->second.surface;
}

size_t CairoPainter::ScaledKeyHash::operator()(const ScaledKey& key) const {
    size_t hash = std::hash<const void*>()(key.image);
    for (int value : {key.src.left, key.src.top, key.src.right, key.src.bottom, key.width,
                      key.height, static_cast<int>(key.tintColor), key.tintLevel}) {
        // Multiplying before each step makes the order count, so swapped values such as left and
        // top hash differently.
        hash = hash * 1000003u ^ std::hash<int>()(value);
    }
    return hash;
}

void CairoPainter::TrimScaledCache() {
    // The newest part is kept even when it is larger than the whole limit, because ScaledPart
    // returns it right after trimming.
    while (scaledOrder_.size() > 1 && scaledBytes_ > kScaledImageBytes) {
        auto& oldest = scaledOrder_.back();
        // The size is read before the surface is destroyed, and is the same stride times height
        // that ScaledPart added.
        scaledBytes_ -= static_cast<size_t>(cairo_image_surface_get_stride(oldest.second)) *
                        cairo_image_surface_get_height(oldest.second);
        cairo_surface_destroy(oldest.second);
        scaled_.erase(oldest.first);
        scaledOrder_.pop_back();
    }
}

// Returns the part of the image scaled to width x height pixels and tinted if asked. The cache
// owns the surface, and a later call may evict it, so use it at once.
cairo_surface_t* CairoPainter::ScaledPart(cairo_surface_t* image, double factor, const RECT& src,
                                          int width, int height, Tint tint) {
    // The key is normalised: untinted parts store colour 0 and level -1 whatever colour came
    // along, and the colour's alpha byte is dropped, so equal results share one entry.
    const ScaledKey key{image, src, width, height, tint.level < 0 ? 0 : tint.color & 0xFFFFFF,
                        tint.level < 0 ? -1 : std::clamp(tint.level, 0, 255)};
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        scaledOrder_.splice(scaledOrder_.begin(), scaledOrder_, it->second);
        return it->second->second;
    }
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* c = cairo_create(part);
    // The untinted part comes from a nested call, which takes the other branch, and is drawn from
    // before the tinted one enters the cache and can push it out.
    if (key.tintLevel >= 0) {
        // The image's own shape in the colour, as bright as the level: a light at level 0 is
        // dark (what lies under it shows), at 255 it is the colour itself.
        cairo_surface_t* plain = ScaledPart(image, factor, src, width, height, Tint{});
        cairo_set_source_rgba(c, Channel(tint.color, 16), Channel(tint.color, 8),
                              Channel(tint.color, 0), key.tintLevel / 255.0);
        cairo_mask_surface(c, plain, 0, 0);
    } else {
        // Only the part's own pixels are sampled, its edges padded: a corner of a nine-part
        // image does not bleed into the edge beside it.
        cairo_surface_t* source = cairo_surface_create_for_rectangle(
            image, src.left * factor, src.top * factor, src.Width() * factor,
            src.Height() * factor);
        // For a 10 unit wide source at factor 2 there are 20 image pixels; drawn 15 wide, the
        // scale is 0.75.
        cairo_scale(c, width / (src.Width() * factor), height / (src.Height() * factor));
        cairo_set_source_surface(c, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
        cairo_paint(c);
        // The source pattern on c keeps the surface alive until c is destroyed.
        cairo_surface_destroy(source);
    }
    cairo_destroy(c);
    cairo_surface_flush(part);
    ++scaledMade_;
    scaledBytes_ += static_cast<size_t>(cairo_image_surface_get_stride(part)) * height;
    scaledOrder_.emplace_front(key, part);
    scaled_.emplace(key, scaledOrder_.begin());
    TrimScaledCache();
    return part;
}

// Tells whether the part is one single pixel value, translucent or not, and gives that value. The
// answer is cached by the image's address, which works because images_ keeps its surfaces until
// the destructor.
bool CairoPainter::IsSolidPart(cairo_surface_t* image, double factor, const RECT& src,
                               uint32_t* pixel) {
    const auto key = std::make_tuple(static_cast<const void*>(image), src.left, src.top,
                                     src.right, src.bottom);
    auto it = solidParts_.find(key);
    if (it == solidParts_.end()) {
        // Other formats do not store a pixel as these 32 bits and count as not solid.
        bool solid = cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32 ||
                     cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24;
        uint32_t first = 0;
        if (solid) {
            cairo_surface_flush(image);
            const unsigned char* data = cairo_image_surface_get_data(image);
            const int stride = cairo_image_surface_get_stride(image);
            const int width = cairo_image_surface_get_width(image);
            const int height = cairo_image_surface_get_height(image);
            // The rectangle comes in layout units and may reach past the image; clamping keeps the
            // scan inside the pixel memory.
            const int left = std::clamp(static_cast<int>(src.left * factor), 0, width);
            const int top = std::clamp(static_cast<int>(src.top * factor), 0, height);
            const int right = std::clamp(static_cast<int>(src.right * factor), 0, width);
            const int bottom = std::clamp(static_cast<int>(src.bottom * factor), 0, height);
            // The top byte of an RGB24 pixel is undefined, so it is set to opaque before
            // comparing.
            const uint32_t opaque =
                cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
            // A part with no pixels is not solid, which also keeps the read of the first pixel in
            // range.
            solid = data && left < right && top < bottom;
            if (solid) {
                first = *reinterpret_cast<const uint32_t*>(data + top * stride + left * 4) | opaque;
            }
            for (int y = top; solid && y < bottom; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
                for (int x = left; x < right; ++x) {
                    if ((row[x] | opaque) != first) {
                        solid = false;
                        break;
                    }
                }
            }
        }
        // A negative answer is stored too, so a part is scanned once.
        it = solidParts_.emplace(key, std::make_pair(solid, first)).first;
    }
    *pixel = it->second.second;
    return it->second.first;
}

void CairoPainter::DrawImagePart(cairo_surface_t* image, double factor, const RECT& src,
                                 const RECT& dst, bool xtiled, bool ytiled, double alpha,
                                 Tint tint) {
    // Only what lies inside the clip is given to cairo to fill: a large image under a small
    // repainted place then costs cairo no clipping of its own.
    RECT fill;
    if (src.IsEmpty() || dst.IsEmpty() || !IntersectRect(&fill, dst, clip_)) {
        return;
    }
    uint32_t pixel = 0;
    // A part of one colour is filled directly, with no scaled copy. Tinted parts skip this because
    // the pixel is not the colour they show.
    if (tint.level < 0 && IsSolidPart(image, factor, src, &pixel)) {
        // Premultiplied: the colour is the channels over alpha.
        const double a = (pixel >> 24) / 255.0;
        // Pixel 0x80400000 has alpha 128 and red 64, so its colour is red 0.5 at alpha 0.5. With
        // alpha 0 the division is impossible and there is nothing to draw.
        if (a > 0) {
            cairo_set_source_rgba(cr_, ((pixel >> 16) & 0xFF) / 255.0 / a,
                                  ((pixel >> 8) & 0xFF) / 255.0 / a, (pixel & 0xFF) / 255.0 / a,
                                  a * alpha);
            cairo_rectangle(cr_, fill.left, fill.top, fill.Width(), fill.Height());
            cairo_fill(cr_);
        }
        return;
    }
    // Tiles keep the image's size at this DPI (in whole pixels); stretched parts fill the
    // destination.
    const double scale = dpi_ / 96.0;
    // A 10 unit tile becomes 15 px at 144 dpi, and at least 1 px however small the scale.
    const int tileW = xtiled ? std::max(1, static_cast<int>(std::lround(src.Width() * scale)))
                             : dst.Width();
    const int tileH = ytiled ? std::max(1, static_cast<int>(std::lround(src.Height() * scale)))
                             : dst.Height();
    // Scaled for the whole destination even when little of it is repainted, so that later repaints
    // of other places find it in the cache.
    cairo_surface_t* part = ScaledPart(image, factor, src, tileW, tileH, tint);
    // The origin is the corner of dst and not of fill, so a partial repaint continues the picture
    // and the tiles where they were.
    cairo_set_source_surface(cr_, part, dst.left, dst.top);
    if (xtiled || ytiled) {
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_REPEAT);
    }
    cairo_rectangle(cr_, fill.left, fill.top, fill.Width(), fill.Height());
    if (alpha >= 1.0) {
        cairo_fill(cr_);
    } else {
        cairo_save(cr_);
        // cairo can apply an alpha only while painting the whole clip, so the rectangle becomes
        // the clip for this one call.
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, alpha);
        cairo_restore(cr_);
    }
}

void CairoPainter::DrawImage(const ImageDrawParams& params) {
    if (!cr_ || params.dest.IsEmpty() || IsClippedOut(params.dest)) {
        return;
    }
    double factor = 1;
    cairo_surface_t* image = ImageFor(params.file, &factor);
    if (!image) {
        return;
    }
    // 0 means no mask. To mask out black, give the value an alpha byte, as in 0xFF000000:
    // ApplyMask ignores that byte.
    if (params.mask != 0) {
        // A masked copy, cached beside the image, keeps the cached image as the file has it.
        auto key = std::make_pair(params.file + L"#" + std::to_wstring(params.mask),
                                  dpi_ >= kTwoTimesImagesFromDpi);
        auto it = images_.find(key);
        if (it == images_.end()) {
            const int w = cairo_image_surface_get_width(image);
            const int h = cairo_image_surface_get_height(image);
            // The copy has an alpha channel whatever the file's format, so that masked pixels can
            // become transparent.
            cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* c = cairo_create(copy);
            cairo_set_source_surface(c, image, 0, 0);
            cairo_paint(c);
            cairo_destroy(c);
            ApplyMask(copy, params.mask);
            it = images_.emplace(key, CachedImage{copy, factor}).first;
        }
        image = it->second.surface;
    }
    RECT source = params.source;
    // An empty source means the whole image, in layout units: an "@2x" file 40 pixels wide gives
    // 20.
    if (source == RECT{}) {
        source = RECT{0, 0, static_cast<int>(cairo_image_surface_get_width(image) / factor),
                      static_cast<int>(cairo_image_surface_get_height(image) / factor)};
    }
    // A fade of 255 draws the image at full strength and 0 leaves it invisible.
    const double alpha = params.fade / 255.0;
    // The tint lays the colour over the image's own shape, at the tint level (0..255).
    const Tint tint = params.tinted ? Tint{params.tintColor, params.tintLevel} : Tint{};
    const RECT& d = params.dest;
    const RECT& c = params.corner;
    const double scale = dpi_ / 96.0;
    // Corners scale with the DPI in the destination only, since source coordinates stay in layout
    // units: a corner of 5 takes 8 px at 144 dpi (7.5 rounded).
    const int cl = static_cast<int>(std::lround(c.left * scale));
    const int ct = static_cast<int>(std::lround(c.top * scale));
    const int cr = static_cast<int>(std::lround(c.right * scale));
    const int cb = static_cast<int>(std::lround(c.bottom * scale));
    // Without corners the image is one part, tiled or stretched over the destination.
    if (cl == 0 && ct == 0 && cr == 0 && cb == 0) {
        DrawImagePart(image, factor, source, d, params.xtiled, params.ytiled, alpha, tint);
    } else {
        // Nine parts: the corners keep their size, the edges stretch along one axis, the
        // middle (unless it is a hole) along both.
        const int sx[4] = {source.left, source.left + c.left, source.right - c.right,
                           source.right};
        const int sy[4] = {source.top, source.top + c.top, source.bottom - c.bottom,
                           source.bottom};
        // Neighbouring parts share these whole-pixel borders, so they neither overlap nor leave a
        // gap.
        const int dx[4] = {d.left, d.left + cl, d.right - cr, d.right};
        const int dy[4] = {d.top, d.top + ct, d.bottom - cb, d.bottom};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (row == 1 && col == 1 && params.hole) {
                    continue;
                }
                // Tiling applies to the middle column across and the middle row down, so corners
                // are not tiled. A corner size of 0 makes an empty part, which DrawImagePart
                // skips.
                DrawImagePart(image, factor, RECT{sx[col], sy[row], sx[col + 1], sy[row + 1]},
                              RECT{dx[col], dy[row], dx[col + 1], dy[row + 1]},
                              params.xtiled && col == 1, params.ytiled && row == 1, alpha, tint);
            }
        }
    }
}

}  // namespace platform::ui
