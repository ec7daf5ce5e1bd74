#pragma once
// One item of a menu window: a row with a name, a text (plain or a language id), user data and
// an optional check mark ("checkitem", "checked"; drawn in the left text padding). Its text
// takes the row text attributes (RowText.h).

#include "platform/ui/CListContainerElementUI.h"
#include "platform/ui/RowText.h"

namespace platform::ui {

class CMenuElementUI : public CListContainerElementUI {
public:
    std::wstring GetClass() const override { return L"MenuElementUI"; }
    void* GetInterface(std::wstring_view name) override;
    SIZE EstimateSize(SIZE available) override;

    bool IsCheckItem() const { return m_bCheckItem; }
    void SetCheckItem(bool checkItem) { m_bCheckItem = checkItem; }
    bool GetChecked() const { return m_bChecked; }
    void SetChecked(bool checked);

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;
    const RowText& GetRowText() const { return m_text; }

private:
    RowText m_text;
    bool m_bCheckItem = false;
    bool m_bChecked = false;
};

}  // namespace platform::ui
