#pragma once
// The painter of a real window: draws into a cairo surface (the window's back buffer) with
// pango for text. Coordinates are window pixels; the toolkit has already scaled the layout by
// the window's DPI, and images take their "@2x" file from 144 DPI when it exists. Decoded
// images are cached per file, and each part of an image drawn is kept scaled to the pixels it
// covers (and tinted, for a tinted overlay), the most recently used at most kScaledImageBytes:
// a repaint copies pixels, it neither scales nor masks. A part of one colour is filled. Text is laid out once per font, text, alignment bits and width:
// the laid-out text and its glyphs as an alpha mask are kept (the most recently used
// kLayoutCacheSize texts, their masks together at most kTextMaskBytes), so a repaint only lays
// the masks down. UI thread only.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <functional>
#include <list>
#include <map>
#include <tuple>
#include <string>
#include <unordered_map>
#include <utility>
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
    // and at its end with the repainted places (the owner shows them).
    void SetFrameHooks(std::function<void()> before,
                       std::function<void(const std::vector<RECT>&)> after) {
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
    void SetFrameParts(const std::vector<RECT>& parts) override;
    void EndFrame() override;
    void PushClip(const RECT& rc) override;
    void PopClip() override;
    SIZE MeasureText(std::wstring_view text, const TFontInfo* font, UINT style,
                     int maxWidth) override;
    // Characters of text that no installed font has a glyph for (drawn as boxes).
    int CountMissingGlyphs(std::wstring_view text, const TFontInfo* font);

    static constexpr size_t kScaledImageBytes = 24u << 20;
    // Scaled image parts kept now, and their bytes (tests, benchmarks).
    size_t CachedScaledImages() const { return scaledOrder_.size(); }
    size_t CachedScaledBytes() const { return scaledBytes_; }
    // Image parts scaled (or tinted) so far: a repaint that finds them all cached adds none.
    uint64_t ScaledImagesMade() const { return scaledMade_; }

    static constexpr size_t kLayoutCacheSize = 512;
    static constexpr size_t kTextMaskBytes = 8u << 20;
    // Laid-out texts and the bytes of their masks kept now (tests).
    size_t CachedLayouts() const { return layouts_.size(); }
    size_t CachedMaskBytes() const { return maskBytes_; }

private:
    // The decoded image of a file at this DPI (the 2x file from 144 DPI when present), and
    // the factor from the 1x pixels that source and corner rectangles are given in.
    cairo_surface_t* ImageFor(const std::wstring& file, double* factor);
    // A laid-out text and, once drawn, its glyphs as an alpha mask (ink is the mask's place
    // relative to the layout's origin); texts too large to keep as a mask are drawn directly.
    struct CachedText {
        PangoLayout* layout = nullptr;
        cairo_surface_t* mask = nullptr;
        PangoRectangle ink{};
        SIZE size{};  // the logical size in pixels
        bool inkKnown = false;   // ink is set (at the first draw)
        bool maskTried = false;  // the mask was made or found too large (at the second draw)
    };
    // The text's cache entry, owned by the cache (valid until the next LayoutFor).
    CachedText& LayoutFor(std::wstring_view text, const TFontInfo* font, UINT style, int width,
                          int height);
    PangoFontDescription* FontFor(const TFontInfo* font);
    void FreeCachedText(CachedText& cached);
    // Drops the least recently used texts while the cache is over its bounds, never the newest.
    void TrimTextCache();
    void SetColor(DWORD color);
    // Whether nothing of rc lies inside the clip in force (so drawing it would show nothing).
    bool IsClippedOut(const RECT& rc) const;
    // A tint: the image's shape drawn in colour 0xRRGGBB at opacity level 0..255 in place of
    // the image (level < 0: none), as a light of that colour and brightness.
    struct Tint {
        DWORD color = 0;
        int level = -1;
    };
    void DrawImagePart(cairo_surface_t* image, double factor, const RECT& src, const RECT& dst,
                       bool xtiled, bool ytiled, double alpha, Tint tint);
    // The part src (1x pixels) of the image scaled to width x height pixels, tinted when asked;
    // owned by the cache (valid until the next ScaledPart).
    cairo_surface_t* ScaledPart(cairo_surface_t* image, double factor, const RECT& src, int width,
                                int height, Tint tint);
    void TrimScaledCache();
    // Whether the part src (1x pixels) of the image is one colour throughout (the middle of
    // most nine-part frames): it is then filled rather than kept scaled. Found once per part.
    bool IsSolidPart(cairo_surface_t* image, double factor, const RECT& src, uint32_t* pixel);

    std::function<void()> beforeFrame_;
    std::function<void(const std::vector<RECT>&)> afterFrame_;
    cairo_surface_t* target_ = nullptr;
    cairo_t* cr_ = nullptr;
    PangoContext* pango_ = nullptr;
    int dpi_ = 96;
    RECT frame_;
    std::vector<RECT> frameParts_;  // of the frame being painted; {frame_} unless told
    // The clip in force (a rectangle: the frame's, narrowed by each PushClip) and, per
    // PushClip not yet popped, the clip before it and whether cairo's clip was narrowed.
    struct ClipLevel {
        RECT outer;
        bool narrowed = false;
    };
    RECT clip_;
    std::vector<ClipLevel> clips_;
    struct CachedImage {
        cairo_surface_t* surface = nullptr;
        double factor = 1;
    };
    std::map<std::pair<std::wstring, bool>, CachedImage> images_;
    struct ScaledKey {
        const void* image;  // a decoded image of images_, which lives as long as the painter
        RECT src;
        int width, height;
        DWORD tintColor;
        int tintLevel;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& key) const;
    };
    // Most recently used first, as the text cache.
    std::list<std::pair<ScaledKey, cairo_surface_t*>> scaledOrder_;
    std::unordered_map<ScaledKey, std::list<std::pair<ScaledKey, cairo_surface_t*>>::iterator,
                       ScaledKeyHash>
        scaled_;
    size_t scaledBytes_ = 0;
    uint64_t scaledMade_ = 0;
    // Per image part: whether it is one colour, and which (premultiplied ARGB).
    std::map<std::tuple<const void*, int, int, int, int>, std::pair<bool, uint32_t>> solidParts_;
    std::map<std::tuple<std::wstring, int, bool, bool>, PangoFontDescription*> fonts_;
    // Most recently used first; the map finds a key's place in the list.
    std::list<std::pair<std::string, CachedText>> layoutOrder_;
    std::unordered_map<std::string, std::list<std::pair<std::string, CachedText>>::iterator>
        layouts_;
    size_t maskBytes_ = 0;
};

}  // namespace platform::ui
