#pragma once
// A label that reacts to the mouse: a press and a release inside it activate it, which sends
// "click" synchronously. State images by state: normal, hot, pushed, focused, disabled.

#include "platform/ui/CLabelUI.h"

namespace platform::ui {

class CButtonUI : public CLabelUI {
public:
    std::wstring GetClass() const override { return L"ButtonUI"; }
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override;
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI& event) override;

    std::wstring GetNormalImage() const { return m_sNormalImage; }
    void SetNormalImage(std::wstring_view image);
    std::wstring GetHotImage() const { return m_sHotImage; }
    void SetHotImage(std::wstring_view image);
    std::wstring GetPushedImage() const { return m_sPushedImage; }
    void SetPushedImage(std::wstring_view image);
    std::wstring GetFocusedImage() const { return m_sFocusedImage; }
    void SetFocusedImage(std::wstring_view image);
    std::wstring GetDisabledImage() const { return m_sDisabledImage; }
    void SetDisabledImage(std::wstring_view image);
    DWORD GetHotTextColor() const { return m_dwHotTextColor; }
    void SetHotTextColor(DWORD color) { m_dwHotTextColor = color; }

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    std::wstring m_sNormalImage;
    std::wstring m_sHotImage;
    std::wstring m_sPushedImage;
    std::wstring m_sFocusedImage;
    std::wstring m_sDisabledImage;
    DWORD m_dwHotTextColor = 0;
};

}  // namespace platform::ui
