/*
 * Draws the chart control in one of two views chosen by attribute. SetAttribute stores the
 * settings, and DoPaint lets the base control paint first, then hands over to the method for the
 * current view. That method can rely on m_rcPaint, which DoPaint has just set to the visible part.
 */
#include "ondrel/editors/CChartViewUI.h"

#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CRenderEngine.h"
#include "platform/ui/UiText.h"

using namespace platform::ui;

namespace {
// The band under the bars that the entry texts use.
constexpr int kTextBandHeight = 25;
}  // namespace

CControlUI* CChartViewUI::CreateInstance() {
    return new CChartViewUI();
}

CChartViewUI::~CChartViewUI() = default;

void CChartViewUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    CControlUI::SetAttribute(name, value);
    if (name == L"view") {
        // An unknown view name leaves the current view unchanged.
        if (value == L"pie") {
            m_nView = kViewPie;
        } else if (value == L"histpgram") {
            m_nView = kViewHistogram;
        }
    } else if (name == L"shadowimage") {
        m_sShadowImage = value;
    } else if (name == L"shadowimageheight") {
        m_nShadowImageHeight = ParseInt(value);
    } else if (name == L"pillarimage") {
        m_sPillarImage = value;
    } else if (name == L"pillarimagewidth") {
        m_nPillarImageWidth = ParseInt(value);
    } else if (name == L"showhtml") {
        m_bShowHtml = value == L"true";
    } else if (name == L"showtext") {
        m_bShowText = value == L"true";
    } else if (name == L"font") {
        m_iFont = ParseInt(value);
    }
}

bool CChartViewUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) {
    // Nothing to draw outside the control; true is returned as after a full paint.
    if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) {
        return true;
    }
    CControlUI::DoPaint(hDC, rcPaint, pStopControl);
    if (m_nView == kViewPie) {
        DoPaintPie(hDC);
    } else if (m_nView == kViewHistogram) {
        DoPaintHistogram(hDC);
    }
    return true;
}

void CChartViewUI::DoPaintPie(HDC /*hDC*/) {
    // The list is never filled, so there is no slice to draw.
}

void CChartViewUI::DoPaintHistogram(HDC hDC) {
    const auto scaled = [this](int value) {
        // Without a manager, sizes are used unscaled.
        return m_pManager ? m_pManager->ScaleValue(value) : value;
    };
    const int textBand = m_bShowText ? scaled(kTextBandHeight) : 0;
    if (!m_sShadowImage.empty()) {
        // With bottom 300, image height 20, text shown and no scaling, the strip runs from 255 to
        // 275.
        const RECT strip{m_rcItem.left, m_rcItem.bottom - scaled(m_nShadowImageHeight) - textBand,
                         m_rcItem.right, m_rcItem.bottom - textBand};
        if (!CRenderEngine::DrawImageString(hDC, m_pManager, strip, m_rcPaint, m_sShadowImage)) {
            // Stays empty until "shadowimage" is set again.
            m_sShadowImage.clear();
        }
    }
}
