/*
 * Checks drawing requests, resolves their fonts and images through the paint manager and passes
 * them to the painter given as hDC. An image string becomes a TDrawInfo in DrawImageString, which
 * scales its dest where needed; DrawImageInfo then finds the image, places it in the item and
 * sends one ImageDrawParams. DrawImage is the shorter way for callers that already hold the image
 * and its rectangles. No state is kept between calls, and a null painter turns each of them into a
 * no-op.
 */
#include "platform/ui/CRenderEngine.h"

#include <algorithm>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/TImageInfo.h"

namespace platform::ui {

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
    if (hDC && !rc.IsEmpty()) {
        hDC->FillRect(rc, color);
    }
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD color) {
    if (hDC) {
        hDC->DrawRect(rc, size, color);
    }
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int size, DWORD color) {
    if (hDC) {
        // rc is not an area here: its left top and right bottom corners are the ends of the line.
        hDC->DrawLine(POINT{rc.left, rc.top}, POINT{rc.right, rc.bottom}, size, color);
    }
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* pManager, const RECT& rc,
                             std::wstring_view text, DWORD color, int font, UINT style) {
    if (!hDC || text.empty()) {
        return;
    }
    // Without a manager the painter gets a null font and has to cope with it, as CRecordingPainter
    // does.
    const TFontInfo* info = pManager ? pManager->GetFontInfo(font) : nullptr;
    hDC->DrawText(rc, text, color, info, style);
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                                    const RECT& rcPaint, std::wstring_view image,
                                    std::wstring_view modify, void* /*instance*/, DWORD tintColor,
                                    int tintLevel, bool tinted) {
    if (!hDC || !pManager || image.empty()) {
        return false;
    }
    const TDrawInfo* info = pManager->GetDrawInfo(image, modify);
    if (!info) {
        return false;
    }
    // A dest written in a layout is in 96 DPI pixels like every size there; a dest that a
    // control computes into the modifier is in window pixels already.
    const bool layoutDest = modify.find(L"dest=") == std::wstring_view::npos &&
                            info->rcDest != RECT{} && pManager->GetDPI() != 96;
    if (layoutDest) {
        // The info is read-only here, so the scaled dest goes into a local copy that lives until
        // DrawImageInfo returns.
        TDrawInfo scaled = *info;
        scaled.rcDest = RECT{pManager->ScaleValue(info->rcDest.left),
                             pManager->ScaleValue(info->rcDest.top),
                             pManager->ScaleValue(info->rcDest.right),
                             pManager->ScaleValue(info->rcDest.bottom)};
        return DrawImageInfo(hDC, pManager, rcItem, rcPaint, scaled, tintColor, tintLevel, tinted);
    }
    return DrawImageInfo(hDC, pManager, rcItem, rcPaint, *info, tintColor, tintLevel, tinted);
}

bool CRenderEngine::DrawImageInfo(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem,
                                  const RECT& rcPaint, const TDrawInfo& info, DWORD tintColor,
                                  int tintLevel, bool tinted) {
    // Checked again because callers may come here directly with a TDrawInfo of their own.
    if (!hDC || !pManager || info.sImageName.empty()) {
        return false;
    }
    const TImageInfo* image = pManager->GetImageEx(info.sImageName, info.sResType, info.dwMask);
    if (!image) {
        return false;
    }
    RECT dest = rcItem;
    // A dest of four zeros means the whole item. Otherwise it is an offset from the item's corner,
    // with right and bottom cut at the item's edges: dest 10,5,150,20 in item 100,50,200,80
    // becomes 110,55,200,70.
    if (info.rcDest.left != 0 || info.rcDest.top != 0 || info.rcDest.right != 0 ||
        info.rcDest.bottom != 0) {
        dest.left = rcItem.left + info.rcDest.left;
        dest.top = rcItem.top + info.rcDest.top;
        dest.right = std::min(rcItem.right, rcItem.left + info.rcDest.right);
        dest.bottom = std::min(rcItem.bottom, rcItem.top + info.rcDest.bottom);
    }
    RECT clip;
    // Nothing visible still returns true, since the image was found; false means that a painter,
    // manager, name or image was lacking. The intersections are only a test: dest goes on uncut,
    // so a partial repaint does not change how the source is mapped onto it.
    if (!IntersectRect(&clip, dest, rcItem) || !IntersectRect(&clip, dest, rcPaint)) {
        return true;
    }
    RECT source = info.rcSource;
    // An empty source selects the whole image.
    if (source == RECT{}) {
        source = RECT{0, 0, image->nX, image->nY};
    }
    // Keeps the source within the image: 0,0,64,64 on a 48 by 32 image becomes 0,0,48,32.
    source.right = std::min(source.right, image->nX);
    source.bottom = std::min(source.bottom, image->nY);
    ImageDrawParams params;
    params.file = image->path.wstring();
    params.dest = dest;
    params.source = source;
    params.corner = info.rcCorner;
    params.fade = info.uFade;
    params.hole = info.bHole;
    params.xtiled = info.bTiledX;
    params.ytiled = info.bTiledY;
    params.tintColor = tintColor;
    params.tintLevel = tintLevel;
    params.tinted = tinted;
    params.mask = info.dwMask;
    hDC->DrawImage(params);
    return true;
}

void CRenderEngine::DrawImage(HDC hDC, const TImageInfo* image, const RECT& rcDest,
                              const RECT& rcPaint, const RECT& rcSource, const RECT& rcCorner,
                              bool /*alpha*/, BYTE fade, bool hole, bool xtiled, bool ytiled) {
    if (!hDC || !image) {
        return;
    }
    RECT clip;
    // As in DrawImageInfo, rcPaint only decides whether to draw, and the painter gets the full
    // rcDest.
    if (!IntersectRect(&clip, rcDest, rcPaint)) {
        return;
    }
    ImageDrawParams params;
    params.file = image->path.wstring();
    params.dest = rcDest;
    // Passed on as given: an empty source is not widened to the whole image here, nor a large one
    // trimmed. Tint and mask keep the defaults of ImageDrawParams.
    params.source = rcSource;
    params.corner = rcCorner;
    params.fade = fade;
    params.hole = hole;
    params.xtiled = xtiled;
    params.ytiled = ytiled;
    hDC->DrawImage(params);
}

}  // namespace platform::ui
