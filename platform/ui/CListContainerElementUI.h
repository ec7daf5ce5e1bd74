#pragma once
// A list or combo row made of controls laid out in a row. A press on a child that does not
// take the press itself selects the row.

#include "platform/ui/CHorizontalLayoutUI.h"
#include "platform/ui/ListRow.h"

namespace platform::ui {

class CListContainerElementUI : public ListRow<CHorizontalLayoutUI> {
public:
    std::wstring GetClass() const override { return L"ListContainerElementUI"; }
    void* GetInterface(std::wstring_view name) override;
};

}  // namespace platform::ui
