#pragma once
// The base of a one-control list row: index, owner, selected and hot state. A press selects
// the row through its owner (with notification) and sends "itemclick"; a double click sends
// "itemactivate".

#include "platform/ui/CControlUI.h"
#include "platform/ui/ListRow.h"

namespace platform::ui {

class CListElementUI : public ListRow<CControlUI> {
public:
    std::wstring GetClass() const override { return L"ListElementUI"; }
    void* GetInterface(std::wstring_view name) override;
    // A disabled row drops its hot and pushed states.
    void SetEnabled(bool enabled = true) override;
};

}  // namespace platform::ui
