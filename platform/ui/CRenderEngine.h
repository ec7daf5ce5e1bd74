#pragma once
// The drawing helpers controls call: colours, borders, texts and image strings go to the
// painter of the paint in progress, with images resolved through the paint manager.

#include <string_view>

#include "platform/ui/IPainter.h"
#include "platform/ui/TDrawInfo.h"

namespace platform::ui {

class CPaintManagerUI;
struct TImageInfo;
using HDC = IPainter*;

class CRenderEngine {
public:
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD color);
    static void DrawLine(HDC hDC, const RECT& rc, int size, DWORD color);
    static void DrawText(HDC hDC, CPaintManagerUI* pManager, const RECT& rc, std::wstring_view text,
                         DWORD color, int font, UINT style);
    // Parses the image string and draws it over rcItem, clipped to rcPaint. The trailing
    // tint is passed to the painter with the image (the LED overlay of key buttons).
    static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                                const RECT& rcPaint, std::wstring_view image,
                                std::wstring_view modify = {}, void* instance = nullptr,
                                DWORD tintColor = 0, int tintLevel = 0, bool tinted = false);
    static bool DrawImageInfo(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                              const RECT& rcPaint, const TDrawInfo& info, DWORD tintColor = 0,
                              int tintLevel = 0, bool tinted = false);
    static void DrawImage(HDC hDC, const TImageInfo* image, const RECT& rcDest, const RECT& rcPaint,
                          const RECT& rcSource, const RECT& rcCorner, bool alpha, BYTE fade = 255,
                          bool hole = false, bool xtiled = false, bool ytiled = false);
};

}  // namespace platform::ui
