#pragma once
// A plain button of the macro recorder that also carries a "redioimage" attribute, kept and
// readable but not drawn. UI thread only.

#include <string>
#include <string_view>

#include "platform/ui/CButtonUI.h"

class CRedioMacroButtonUI : public platform::ui::CButtonUI {
public:
    static platform::ui::CControlUI* CreateInstance();

    std::wstring GetClass() const override { return L"RedioMacroButton"; }
    void DoInit() override {}
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

    const std::wstring& GetRedioImage() const { return m_sRedioImage; }

private:
    std::wstring m_sRedioImage;
};
