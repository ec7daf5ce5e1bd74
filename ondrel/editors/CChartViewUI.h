#pragma once
// A chart of named values, as a pie ("view" "pie") or as bars ("view" "histpgram"). Nothing in
// the configurator fills the list, so what shows is the control's own background and, in bar
// mode, the shadow strip under where the bars stand: the "shadowimage" drawn across the width,
// "shadowimageheight" pixels high, ending 25 pixels above the bottom (the text band) while
// "showtext" is "true", at the bottom otherwise. A shadow image that cannot be drawn is dropped,
// so it is not tried at every paint. UI thread only.

#include <string>
#include <vector>

#include "platform/ui/CControlUI.h"

class CChartViewUI : public platform::ui::CControlUI {
public:
    struct Item {
        std::wstring name;
        double value = 0;
    };
    enum View { kViewPie = 0, kViewHistogram = 1 };

    static platform::ui::CControlUI* CreateInstance();
    ~CChartViewUI() override;

    // Every attribute reaches the control first; the chart's own names compare exactly.
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    bool DoPaint(platform::ui::HDC hDC, const platform::ui::RECT& rcPaint,
                 platform::ui::CControlUI* pStopControl) override;
    virtual void DoPaintPie(platform::ui::HDC hDC);
    virtual void DoPaintHistogram(platform::ui::HDC hDC);

    int GetView() const { return m_nView; }
    const std::wstring& GetShadowImage() const { return m_sShadowImage; }
    int GetShadowImageHeight() const { return m_nShadowImageHeight; }
    bool IsShowText() const { return m_bShowText; }
    int GetFont() const { return m_iFont; }

private:
    std::vector<Item> m_Items;
    int m_nView = kViewPie;
    std::wstring m_sShadowImage;
    int m_nShadowImageHeight = 0;
    std::wstring m_sPillarImage;
    int m_nPillarImageWidth = 0;
    bool m_bShowHtml = false;
    bool m_bShowText = true;
    int m_iFont = -1;
};
