#pragma once
// A button that draws a picture (its hand image, an image string) over its own status images
// and reports the pointer entering and leaving it ("msenter", "msleave"). A press and release
// inside it send "click". UI thread only.

#include <string>
#include <string_view>

#include "platform/ui/CButtonUI.h"

class CHandImgButtonUI : public platform::ui::CButtonUI {
public:
    static platform::ui::CControlUI* CreateInstance();

    std::wstring GetClass() const override { return L"HandImgButton"; }
    void DoEvent(platform::ui::TEventUI& event) override;
    // "handimage" (drawn), "deletenormalimage" and "deletehotimage" (kept, not drawn); the rest
    // goes to the button.
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintStatusImage(platform::ui::HDC hDC) override;

    void SetHandImage(std::wstring_view image);
    const std::wstring& GetHandImage() const { return m_sHandImage; }
    const std::wstring& GetDeleteNormalImage() const { return m_sDeleteNormalImage; }
    const std::wstring& GetDeleteHotImage() const { return m_sDeleteHotImage; }

private:
    std::wstring m_sHandImage;
    std::wstring m_sDeleteNormalImage;
    std::wstring m_sDeleteHotImage;
};
