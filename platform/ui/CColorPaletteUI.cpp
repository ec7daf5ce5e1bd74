#include "platform/ui/CColorPaletteUI.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

namespace platform::ui {

namespace {

constexpr int kResolution = 200;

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
    if (h < 0) {
        h += 360;
    }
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
    const int width = std::max(1, m_rcItem.Width() - 1);
    const int palletHeight = m_pManager ? m_pManager->ScaleValue(m_nPalletHeight) : m_nPalletHeight;
    const int x = std::clamp(pt.x - m_rcItem.left, 0, width);
    if (m_bInPalette) {
        const int y = std::clamp(pt.y - m_rcItem.top, 0, std::max(1, palletHeight - 1));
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
    // The chosen colour as a swatch below the bar; the palette itself is the backend's image.
    const int palletHeight = m_pManager ? m_pManager->ScaleValue(m_nPalletHeight) : m_nPalletHeight;
    const int barHeight = m_pManager ? m_pManager->ScaleValue(m_nBarHeight) : m_nBarHeight;
    RECT swatch{m_rcItem.left, m_rcItem.top + palletHeight + barHeight, m_rcItem.right,
                m_rcItem.bottom};
    CRenderEngine::DrawColor(hDC, swatch, GetSelectColor());
}

}  // namespace platform::ui
