#pragma once
// A strip of level bars on white: one black bar one pixel wide every second pixel, rising from
// the bottom by its level, where 8192 is the control's full height. The levels are a fixed ramp
// (bar i at level i for the first 256 bars, 0 after). The label's images are not drawn.
// UI thread only.

#include <array>

#include "platform/ui/CLabelUI.h"

class CAudioRecordUI : public platform::ui::CLabelUI {
public:
    static constexpr int kLevelCount = 500;
    static constexpr int kFullScaleLevel = 8192;

    static platform::ui::CControlUI* CreateInstance();
    CAudioRecordUI();
    ~CAudioRecordUI() override;

    std::wstring GetClass() const override { return L"AudioRecord"; }
    void PaintBkColor(platform::ui::HDC hDC) override;
    void PaintForeImage(platform::ui::HDC) override {}

    int GetLevel(int index) const {
        return index >= 0 && index < kLevelCount ? m_nLevels[static_cast<size_t>(index)] : 0;
    }

private:
    std::array<int, kLevelCount> m_nLevels{};
};
