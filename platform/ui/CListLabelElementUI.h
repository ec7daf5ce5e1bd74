#pragma once
// A list or combo row that is one text.

#include "platform/ui/CListElementUI.h"

namespace platform::ui {

class CListLabelElementUI : public CListElementUI {
public:
    std::wstring GetClass() const override { return L"ListLabelElementUI"; }
    void* GetInterface(std::wstring_view name) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintText(HDC hDC) override;
};

}  // namespace platform::ui
