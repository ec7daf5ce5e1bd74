#include "ondrel/editors/CCircleProgressUI.h"

#include "platform/ui/IPainter.h"

using namespace platform::ui;

namespace {
// The ring's width; a fixed number of pixels whatever the DPI.
constexpr int kRingWidth = 10;
// Painter angles run clockwise from the positive x axis, so 90 is the bottom point.
constexpr float kStartDegrees = 90.0f;
constexpr DWORD kDiscColor = 0xFFFFFFFF;
}  // namespace

CControlUI* CCircleProgressUI::CreateInstance() {
    return new CCircleProgressUI();
}

CCircleProgressUI::~CCircleProgressUI() = default;

int CCircleProgressUI::GetSweepDegrees() const {
    const int range = m_nMax - m_nMin;
    if (range <= 0) {
        return 0;
    }
    // Measured from the minimum, so a range that does not start at 0 still sweeps at most once
    // round; single precision and truncation give whole degrees.
    const float share = static_cast<float>(m_nValue - m_nMin) * 1.0f / static_cast<float>(range);
    return static_cast<int>(share * 360.0f);
}

void CCircleProgressUI::PaintBkColor(HDC hDC) {
    if (hDC) {
        hDC->FillPie(m_rcItem, 0.0f, 360.0f, GetAdjustColor(m_dwBackColor));
    }
}

void CCircleProgressUI::PaintForeColor(HDC hDC) {
    if (!hDC) {
        return;
    }
    const int sweep = GetSweepDegrees();
    if (sweep > 0) {
        hDC->FillPie(m_rcItem, kStartDegrees, static_cast<float>(sweep),
                     GetAdjustColor(m_dwForeColor));
    }
    const RECT disc{m_rcItem.left + kRingWidth, m_rcItem.top + kRingWidth,
                    m_rcItem.right - kRingWidth, m_rcItem.bottom - kRingWidth};
    if (!disc.IsEmpty()) {
        hDC->FillPie(disc, 0.0f, 360.0f, GetAdjustColor(kDiscColor));
    }
}
