#pragma once
// A progress the user drags. While the thumb is dragged every change of value sends
// "movevaluechanged"; the release sends "valuechanged" with the final value. SetValue from
// code sends nothing.

#include "platform/ui/CProgressUI.h"

namespace platform::ui {

class CSliderUI : public CProgressUI {
public:
    std::wstring GetClass() const override { return L"SliderUI"; }
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI& event) override;

    int GetChangeStep() const { return m_nStep; }
    void SetChangeStep(int step);
    SIZE GetThumbSize() const { return m_szThumb; }
    void SetThumbSize(SIZE size);
    RECT GetThumbRect() const;
    std::wstring GetThumbImage() const { return m_sThumbImage; }
    void SetThumbImage(std::wstring_view image);
    std::wstring GetThumbHotImage() const { return m_sThumbHotImage; }
    void SetThumbHotImage(std::wstring_view image);
    std::wstring GetThumbPushedImage() const { return m_sThumbPushedImage; }
    void SetThumbPushedImage(std::wstring_view image);
    // The value a press or drag at this point gives.
    int ValueFromPoint(POINT pt) const;

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    // The value's part, then the thumb over it.
    void PaintForeImage(HDC hDC) override;

private:
    int m_nStep = 1;
    SIZE m_szThumb{10, 10};
    std::wstring m_sThumbImage;
    std::wstring m_sThumbHotImage;
    std::wstring m_sThumbPushedImage;
};

}  // namespace platform::ui
