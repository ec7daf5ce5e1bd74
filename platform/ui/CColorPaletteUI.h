#pragma once
// A colour chooser: the upper part is a palette (hue across, saturation down), the bar below
// it sets the brightness; below them a swatch shows the chosen colour. A press or drag picks a
// colour and sends "colorchanged" (wParam the colour as 0xAARRGGBB). SetSelectColor from code
// sends nothing.

#include "platform/ui/CControlUI.h"

namespace platform::ui {

class CColorPaletteUI : public CControlUI {
public:
    std::wstring GetClass() const override { return L"ColorPaletteUI"; }
    void* GetInterface(std::wstring_view name) override;

    DWORD GetSelectColor() const;
    void SetSelectColor(DWORD color);
    int GetPalletHeight() const { return m_nPalletHeight; }
    void SetPalletHeight(int height);
    int GetBarHeight() const { return m_nBarHeight; }
    void SetBarHeight(int height);

    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintBkColor(HDC hDC) override;

private:
    void PickAt(POINT pt);

    int m_nPalletHeight = 200;
    int m_nBarHeight = 10;
    // Hue 0..359, saturation and brightness 0..200 (the palette's resolution).
    int m_nHue = 0;
    int m_nSaturation = 200;
    int m_nBrightness = 200;
    bool m_bInPalette = false;
    bool m_bInBar = false;
};

}  // namespace platform::ui
