/*
 * Lets the user choose a colour by position and keeps the choice as hue, saturation and
 * brightness, not as ARGB. DoEvent decides at the press which area is being dragged, PickAt turns
 * the pointer's position into the three numbers and notifies, and PaintBkColor does the reverse to
 * place the markers. Keeping the three numbers means that dragging the bar to black does not lose
 * the hue and saturation. The heights are stored unscaled and scaled by the manager at each use,
 * so picking and painting must scale them alike.
 */
#include "platform/ui/CColorPaletteUI.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {

// Steps of saturation and brightness; both run from 0 to this value inclusive.
constexpr int kResolution = 200;

// Splits the colour circle into six sectors of 60 degrees; in each, one channel is at v, one at p,
// and the third moves between them by the fraction f. Hue 90 at full saturation and brightness
// gives h = 1.5, sector 1, f = 0.5, q = 0.5, so the result is 0xFF80FF00. The hue must not be
// negative, and the alpha is always 0xFF.
DWORD HsbToArgb(int hue, int saturation, int brightness) {
    const double s = saturation / static_cast<double>(kResolution);
    const double v = brightness / static_cast<double>(kResolution);
    const double h = (hue % 360) / 60.0;
    const int sector = static_cast<int>(std::floor(h));
    const double f = h - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
        case 0:
            r = v;
            g = t;
            b = p;
            break;
        case 1:
            r = q;
            g = v;
            b = p;
            break;
        case 2:
            r = p;
            g = v;
            b = t;
            break;
        case 3:
            r = p;
            g = q;
            b = v;
            break;
        case 4:
            r = t;
            g = p;
            b = v;
            break;
        default:
            r = v;
            g = p;
            b = q;
            break;
    }
    auto byte = [](double x) {
        return static_cast<DWORD>(std::lround(std::clamp(x, 0.0, 1.0) * 255));
    };
    return 0xFF000000u | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// The strongest channel picks the third of the circle and the difference of the other two gives
// the offset in it: pure blue gives 60 * (0 + 4) = 240. Alpha is ignored. Greys have no hue and
// get 0, and black gets saturation 0 without a division by zero.
void ArgbToHsb(DWORD color, int& hue, int& saturation, int& brightness) {
    const double r = ((color >> 16) & 0xFF) / 255.0;
    const double g = ((color >> 8) & 0xFF) / 255.0;
    const double b = (color & 0xFF) / 255.0;
    const double maxc = std::max({r, g, b});
    const double minc = std::min({r, g, b});
    const double delta = maxc - minc;
    double h = 0;
    if (delta > 0) {
        if (maxc == r) {
            h = 60 * std::fmod((g - b) / delta, 6.0);
        } else if (maxc == g) {
            h = 60 * ((b - r) / delta + 2);
        } else {
            h = 60 * ((r - g) / delta + 4);
        }
    }
    // Reds with more blue than green come out negative: 0xFFFF0080 gives about -30, which becomes
    // 330.
    if (h < 0) {
        h += 360;
    }
    // Rounding can reach 360, which the remainder brings back to 0 so the hue stays in 0..359.
    hue = static_cast<int>(std::lround(h)) % 360;
    saturation = maxc > 0 ? static_cast<int>(std::lround(delta / maxc * kResolution)) : 0;
    brightness = static_cast<int>(std::lround(maxc * kResolution));
}

}  // namespace

void* CColorPaletteUI::GetInterface(std::wstring_view name) {
    if (name == DUI_CTR_COLORPALETTE) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

DWORD CColorPaletteUI::GetSelectColor() const {
    return HsbToArgb(m_nHue, m_nSaturation, m_nBrightness);
}

void CColorPaletteUI::SetSelectColor(DWORD color) {
    // The steps are coarser than 8 bits, so GetSelectColor may return a near colour: 0xFF020202 is
    // stored as brightness 2 and comes back as 0xFF030303.
    ArgbToHsb(color, m_nHue, m_nSaturation, m_nBrightness);
    Invalidate();
}

void CColorPaletteUI::SetPalletHeight(int height) {
    m_nPalletHeight = std::max(1, height);
    NeedUpdate();
}

void CColorPaletteUI::SetBarHeight(int height) {
    m_nBarHeight = std::max(1, height);
    NeedUpdate();
}

void CColorPaletteUI::PickAt(POINT pt) {
    // One less than the width, so the last pixel column reaches the end of the range; at least 1,
    // as it is a divisor.
    const int width = std::max(1, m_rcItem.Width() - 1);
    const int palletHeight = m_pManager ? m_pManager->ScaleValue(m_nPalletHeight) : m_nPalletHeight;
    // Clamping lets a drag leave the control and still pick the nearest edge value.
    const int x = std::clamp(pt.x - m_rcItem.left, 0, width);
    if (m_bInPalette) {
        const int y = std::clamp(pt.y - m_rcItem.top, 0, std::max(1, palletHeight - 1));
        // In a control 360 pixels wide, width is 359 and x = 120 gives hue 120. With a scaled
        // height of 200, y = 0 gives saturation 200, y = 100 gives 100 and y = 199 gives 0.
        m_nHue = x * 359 / width;
        m_nSaturation = kResolution - y * kResolution / std::max(1, palletHeight - 1);
    } else if (m_bInBar) {
        m_nBrightness = x * kResolution / width;
    }
    Invalidate();
    if (m_pManager) {
        m_pManager->SendNotify(this, DUI_MSGTYPE_COLORCHANGED, GetSelectColor());
    }
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
    const int palletHeight = m_pManager ? m_pManager->ScaleValue(m_nPalletHeight) : m_nPalletHeight;
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            if (IsEnabled() && m_rcItem.Contains(event.ptMouse)) {
                // The area is fixed at the press and kept until the release, so a drag that starts
                // in the palette never changes the brightness, even when it passes over the bar.
                m_bInPalette = event.ptMouse.y < m_rcItem.top + palletHeight;
                m_bInBar = !m_bInPalette;
                m_uButtonState |= UISTATE_CAPTURED;
                PickAt(event.ptMouse);
            }
            return;
        case UIEVENT_MOUSEMOVE:
            if ((m_uButtonState & UISTATE_CAPTURED) != 0) {
                PickAt(event.ptMouse);
            }
            return;
        case UIEVENT_BUTTONUP:
            m_uButtonState &= ~UISTATE_CAPTURED;
            m_bInPalette = false;
            m_bInBar = false;
            return;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}

void CColorPaletteUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (IEquals(name, L"palletheight")) {
        SetPalletHeight(ParseInt(value, 200));
    } else if (IEquals(name, L"barheight")) {
        SetBarHeight(ParseInt(value, 10));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CColorPaletteUI::PaintBkColor(HDC hDC) {
    CControlUI::PaintBkColor(hDC);
    if (!hDC || m_rcItem.IsEmpty()) {
        return;
    }
    auto scaled = [this](int v) { return m_pManager ? m_pManager->ScaleValue(v) : v; };
    const int palletHeight = scaled(m_nPalletHeight);
    const int barHeight = scaled(m_nBarHeight);
    const int width = std::max(1, m_rcItem.Width() - 1);
    // Both areas are cut at the control's bottom edge. In a control shorter than the palette the
    // bar is therefore empty, and its gradient and marker are skipped.
    const RECT field{m_rcItem.left, m_rcItem.top, m_rcItem.right,
                     std::min(m_rcItem.bottom, m_rcItem.top + palletHeight)};
    const RECT bar{m_rcItem.left, field.bottom, m_rcItem.right,
                   std::min(m_rcItem.bottom, field.bottom + barHeight)};

    // The field at full brightness: hue across (as PickAt reads it), saturation falling to
    // white downwards, one narrow column of a vertical gradient per step.
    const int step = std::max(1, scaled(2));
    for (int x = field.left; x < field.right; x += step) {
        const int hue = (x - field.left) * 359 / width;
        const RECT column{x, field.top, std::min(x + step, field.right), field.bottom};
        hDC->FillGradient(column, HsbToArgb(hue, kResolution, kResolution),
                          HsbToArgb(hue, 0, kResolution), true);
    }
    // The bar: from black to the chosen hue and saturation at full brightness.
    if (!bar.IsEmpty()) {
        hDC->FillGradient(bar, 0xFF000000, HsbToArgb(m_nHue, m_nSaturation, kResolution), false);
    }

    // Markers of the choice: a ring on the field, a notch on the bar, each outlined twice so
    // it shows on light and dark colours; kept inside the control at its edges.
    hDC->PushClip(m_rcItem);
    if (!field.IsEmpty()) {
        // The inverse of PickAt's mapping, in whole numbers, so a marker can sit a pixel beside
        // the point that was pressed.
        const int x = field.left + m_nHue * width / 359;
        const int y = field.top +
                      (kResolution - m_nSaturation) * std::max(0, field.Height() - 1) / kResolution;
        const int r = std::max(2, scaled(3));
        // Right and bottom edges are exclusive, hence the extra 1. With r = 3 the black ring is 9
        // pixels across and the white one inside it 7.
        CRenderEngine::DrawRect(hDC, RECT{x - r - 1, y - r - 1, x + r + 2, y + r + 2}, 1,
                                0xFF000000);
        CRenderEngine::DrawRect(hDC, RECT{x - r, y - r, x + r + 1, y + r + 1}, 1, 0xFFFFFFFF);
    }
    if (!bar.IsEmpty()) {
        const int x = bar.left + m_nBrightness * width / kResolution;
        const int half = std::max(1, scaled(1));
        CRenderEngine::DrawRect(hDC, RECT{x - half - 1, bar.top, x + half + 2, bar.bottom}, 1,
                                0xFF000000);
        CRenderEngine::DrawRect(hDC, RECT{x - half, bar.top, x + half + 1, bar.bottom}, 1,
                                0xFFFFFFFF);
    }
    hDC->PopClip();

    // The chosen colour as a swatch below the bar.
    const RECT swatch{m_rcItem.left, bar.bottom, m_rcItem.right, m_rcItem.bottom};
    CRenderEngine::DrawColor(hDC, swatch, GetSelectColor());
}

}  // namespace platform::ui
