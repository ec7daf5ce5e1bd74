#pragma once
// A value between a minimum and a maximum, drawn as a fore colour or fore image over the
// part of the control the value covers.

#include "platform/ui/CLabelUI.h"

namespace platform::ui {

class CProgressUI : public CLabelUI {
public:
    std::wstring GetClass() const override { return L"ProgressUI"; }
    void* GetInterface(std::wstring_view name) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int min);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int max);
    int GetValue() const { return m_nValue; }
    // Clamped into the range; sends nothing.
    virtual void SetValue(int value);

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintForeColor(HDC hDC) override;
    void PaintForeImage(HDC hDC) override;

protected:
    // The part of the control the value covers.
    RECT ValueRect() const;

    bool m_bHorizontal = true;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
};

}  // namespace platform::ui
