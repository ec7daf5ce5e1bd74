#pragma once
// A list or combo row that is one text, drawn with the row text attributes (RowText.h).

#include "platform/ui/CListElementUI.h"
#include "platform/ui/RowText.h"

namespace platform::ui {

class CListLabelElementUI : public CListElementUI {
public:
    std::wstring GetClass() const override { return L"ListLabelElementUI"; }
    void* GetInterface(std::wstring_view name) override;
    SIZE EstimateSize(SIZE available) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;
    const RowText& GetRowText() const { return m_text; }

private:
    RowText m_text;
};

}  // namespace platform::ui
