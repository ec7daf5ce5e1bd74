#pragma once
// A progress drawn as a ring: the background colour fills the whole ellipse, the foreground
// colour the share of the value, clockwise from the bottom point, and a white disc 10 pixels
// inside the edge leaves the ring. The progress images are not drawn; text and border are.
// UI thread only.

#include "platform/ui/CProgressUI.h"

class CCircleProgressUI : public platform::ui::CProgressUI {
public:
    static platform::ui::CControlUI* CreateInstance();
    ~CCircleProgressUI() override;

    std::wstring GetClass() const override { return L"CircleProgress"; }
    void PaintBkColor(platform::ui::HDC hDC) override;
    // An empty range (maximum equal to minimum) has no share to sweep: only the disc is drawn.
    void PaintForeColor(platform::ui::HDC hDC) override;
    void PaintForeImage(platform::ui::HDC) override {}

    // The sweep in whole degrees (truncated) for the current value; 0 for an empty range.
    int GetSweepDegrees() const;
};
