/*
 * Paints a white strip with black level bars. The constructor fills the ramp once, and
 * PaintBkColor converts the levels to pixel heights at each paint, so the bars follow the
 * control's size.
 */
#include "ondrel/editors/CAudioRecordUI.h"

#include "platform/ui/CRenderEngine.h"

using namespace platform::ui;

namespace {
constexpr DWORD kBackgroundColor = 0xFFFFFFFF;
constexpr DWORD kBarColor = 0xFF000000;
constexpr int kRampLength = 256;
}  // namespace

CControlUI* CAudioRecordUI::CreateInstance() {
    return new CAudioRecordUI();
}

CAudioRecordUI::CAudioRecordUI() {
    for (int i = 0; i < kRampLength; ++i) {
        m_nLevels[static_cast<size_t>(i)] = i;
    }
}

CAudioRecordUI::~CAudioRecordUI() = default;

void CAudioRecordUI::PaintBkColor(HDC hDC) {
    CRenderEngine::DrawColor(hDC, m_rcItem, GetAdjustColor(kBackgroundColor));
    const int width = m_rcItem.Width();
    const int height = m_rcItem.Height();
    if (height <= 0) {
        return;
    }
    // Ends at the control's right edge or at the last level: a width of 100 shows 50 bars.
    for (int i = 0; i < kLevelCount && 2 * i < width; ++i) {
        const int x = m_rcItem.left + 2 * i;
        // Multiplied in 64 bits before dividing. Level 255 at height 100 gives 25500 / 8192, a
        // rise of 3 pixels.
        const long long rise =
            static_cast<long long>(m_nLevels[static_cast<size_t>(i)]) * height / kFullScaleLevel;
        int top = m_rcItem.top + height - static_cast<int>(rise);
        // A bar reaches down to the last row; a silent one is that row alone.
        if (top > m_rcItem.bottom - 1) {
            top = m_rcItem.bottom - 1;
        }
        if (top < m_rcItem.top) {
            top = m_rcItem.top;
        }
        CRenderEngine::DrawColor(hDC, RECT{x, top, x + 1, m_rcItem.bottom},
                                 GetAdjustColor(kBarColor));
    }
}
