#pragma once
// What a control draws with. The headless backend records the calls (CRecordingPainter); the
// display backend draws them with cairo and pango. Coordinates are window pixels (the layout
// is already scaled by the window's DPI), colours 0xAARRGGBB.
//
// A paint is one frame: BeginFrame, the drawing calls, EndFrame. Clips nest: PushClip
// intersects the clip in force with a rectangle until the matching PopClip; nothing drawn
// inside shows outside it. UI thread only.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

struct TFontInfo;

// How an image is put on the surface; the names are those of the image-string keys.
struct ImageDrawParams {
    std::wstring file;  // resolved file-system path (UTF-8 on disk)
    RECT dest;
    RECT source;  // pixels of the image; all zero means the whole image
    RECT corner;
    BYTE fade = 255;
    bool hole = false;
    bool xtiled = false;
    bool ytiled = false;
    // An LED-style tint that some controls pass with their overlay image.
    DWORD tintColor = 0;
    int tintLevel = 0;
    bool tinted = false;
    // Pixels of this colour (0xAARRGGBB, alpha ignored; 0: none) are transparent.
    DWORD mask = 0;
};

// Text style bits of DrawText.
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

class IPainter {
public:
    virtual ~IPainter() = default;
    virtual void FillRect(const RECT& rc, DWORD color) = 0;
    virtual void DrawRect(const RECT& rc, int lineSize, DWORD color) = 0;
    virtual void DrawLine(POINT from, POINT to, int lineSize, DWORD color) = 0;
    // A pie of the ellipse in rc, angles in degrees clockwise from the positive x axis.
    virtual void FillPie(const RECT& rc, float startDegrees, float sweepDegrees, DWORD color) = 0;
    virtual void DrawText(const RECT& rc, std::wstring_view text, DWORD color,
                          const TFontInfo* font, UINT style) = 0;
    virtual void DrawImage(const ImageDrawParams& params) = 0;
    // Rounded rectangles, radius in window pixels; a painter without them draws square ones.
    virtual void FillRoundRect(const RECT& rc, int radius, DWORD color) {
        (void)radius;
        FillRect(rc, color);
    }
    virtual void DrawRoundRect(const RECT& rc, int radius, int lineSize, DWORD color) {
        (void)radius;
        DrawRect(rc, lineSize, color);
    }

    // A linear gradient over rc from one colour to the other, top to bottom when vertical,
    // else left to right. A painter without gradients fills bands of the blended colours.
    virtual void FillGradient(const RECT& rc, DWORD from, DWORD to, bool vertical) {
        constexpr int kBands = 16;
        const int length = vertical ? rc.Height() : rc.Width();
        const int bands = std::max(1, std::min(kBands, length));
        for (int i = 0; i < bands; ++i) {
            const int start = length * i / bands;
            const int end = length * (i + 1) / bands;
            const RECT band = vertical ? RECT{rc.left, rc.top + start, rc.right, rc.top + end}
                                       : RECT{rc.left + start, rc.top, rc.left + end, rc.bottom};
            auto mix = [&](int shift) {
                const int a = static_cast<int>((from >> shift) & 0xFF);
                const int b = static_cast<int>((to >> shift) & 0xFF);
                const int bandsLess = std::max(1, bands - 1);
                return static_cast<DWORD>(a + (b - a) * i / bandsLess) << shift;
            };
            FillRect(band, mix(24) | mix(16) | mix(8) | mix(0));
        }
    }

    // The frame of one paint: invalid is the part of the window repainted (a painter may
    // leave the rest as it was), dpi the window's DPI (images take their 2x variant from 144).
    virtual void BeginFrame(const RECT& invalid, int dpi) {
        (void)invalid;
        (void)dpi;
    }
    // The places of the frame that are repainted, each on its own (their union is invalid);
    // told after BeginFrame. A painter that shows its frames may show only these.
    virtual void SetFrameParts(const std::vector<RECT>& parts) { (void)parts; }
    virtual void EndFrame() {}
    virtual void PushClip(const RECT& rc) { (void)rc; }
    virtual void PopClip() {}
    // The size text takes when drawn with this font and style: one line unless style has
    // DT_WORDBREAK and maxWidth > 0, then wrapped at maxWidth. A null font is the default font.
    virtual SIZE MeasureText(std::wstring_view text, const TFontInfo* font, UINT style,
                             int maxWidth) = 0;
};

}  // namespace platform::ui
