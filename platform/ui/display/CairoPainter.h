#pragma once
// The painter of a real window: draws into a cairo surface (the window's back buffer) with
// pango for text. Coordinates are window pixels; the toolkit has already scaled the layout by
// the window's DPI, and images take their "@2x" file from 144 DPI when it exists. Decoded
// images are cached per file; fonts per description. UI thread only.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/IPainter.h"

namespace platform::ui {

class CairoPainter final : public IPainter {
public:
    CairoPainter();
    ~CairoPainter() override;
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;

    // The surface the next frames draw on (not owned; null: frames draw nothing).
    void SetTarget(cairo_surface_t* surface);
    // The region the last frame repainted.
    RECT LastFrameRect() const { return frame_; }
    // Called at the start of every frame (the owner makes sure the target fits the window)
    // and at its end with the repainted region (the owner shows it).
    void SetFrameHooks(std::function<void()> before, std::function<void(const RECT&)> after) {
        beforeFrame_ = std::move(before);
        afterFrame_ = std::move(after);
    }

    void FillRect(const RECT& rc, DWORD color) override;
    void DrawRect(const RECT& rc, int lineSize, DWORD color) override;
    void DrawLine(POINT from, POINT to, int lineSize, DWORD color) override;
    void FillPie(const RECT& rc, float startDegrees, float sweepDegrees, DWORD color) override;
    void DrawText(const RECT& rc, std::wstring_view text, DWORD color, const TFontInfo* font,
                  UINT style) override;
    void DrawImage(const ImageDrawParams& params) override;
    void FillRoundRect(const RECT& rc, int radius, DWORD color) override;
    void DrawRoundRect(const RECT& rc, int radius, int lineSize, DWORD color) override;
    void FillGradient(const RECT& rc, DWORD from, DWORD to, bool vertical) override;
    void BeginFrame(const RECT& invalid, int dpi) override;
    void EndFrame() override;
    void PushClip(const RECT& rc) override;
    void PopClip() override;
    SIZE MeasureText(std::wstring_view text, const TFontInfo* font, UINT style,
                     int maxWidth) override;
    // Characters of text that no installed font has a glyph for (drawn as boxes).
    int CountMissingGlyphs(std::wstring_view text, const TFontInfo* font);

private:
    // The decoded image of a file at this DPI (the 2x file from 144 DPI when present), and
    // the factor from the 1x pixels that source and corner rectangles are given in.
    cairo_surface_t* ImageFor(const std::wstring& file, double* factor);
    PangoLayout* LayoutFor(std::wstring_view text, const TFontInfo* font, UINT style, int width,
                           int height);
    void SetColor(DWORD color);
    void DrawImagePart(cairo_surface_t* image, double factor, const RECT& src, const RECT& dst,
                       bool xtiled, bool ytiled, double alpha);

    std::function<void()> beforeFrame_;
    std::function<void(const RECT&)> afterFrame_;
    cairo_surface_t* target_ = nullptr;
    cairo_t* cr_ = nullptr;
    cairo_surface_t* measureSurface_ = nullptr;
    cairo_t* measureCr_ = nullptr;
    int dpi_ = 96;
    RECT frame_;
    int clipDepth_ = 0;
    struct CachedImage {
        cairo_surface_t* surface = nullptr;
        double factor = 1;
    };
    std::map<std::pair<std::wstring, bool>, CachedImage> images_;
};

}  // namespace platform::ui
