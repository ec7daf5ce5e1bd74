#pragma once
// Children in a column: fixed heights as given, the rest of the height shared by the children
// without one; widths fill the column unless fixed. With a vertical scroll bar the column
// may be taller than the control and is shown from the scroll position.

#include "platform/ui/CContainerUI.h"

namespace platform::ui {

class CVerticalLayoutUI : public CContainerUI {
public:
    std::wstring GetClass() const override { return L"VerticalLayoutUI"; }
    void* GetInterface(std::wstring_view name) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

}  // namespace platform::ui
