#pragma once
// The updater's log: the toolkit's rich text (coloured runs, read-only) drawn line by line,
// each run continuing where the one before it ended, inside a padding, with the last lines in
// view. Layout tag "TovelinLog"; it answers as a rich edit, so the dialog uses it as one.

#include "platform/ui/CRichEditUI.h"

namespace tovelin {

class CTovelinLogUI : public platform::ui::CRichEditUI {
public:
    static constexpr const wchar_t* kLayoutTag = L"TovelinLog";
    static constexpr int kPaddingX = 6;  // pixels at 96 DPI
    static constexpr int kPaddingY = 4;

    std::wstring GetClass() const override { return L"TovelinLogUI"; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(platform::ui::HDC hDC) override;

private:
    int m_font = -1;
};

}  // namespace tovelin
