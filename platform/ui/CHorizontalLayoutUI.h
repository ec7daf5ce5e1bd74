#pragma once
// Children in a row: fixed widths as given, the rest of the width shared by the children
// without one; heights fill the row unless fixed.

#include "platform/ui/CContainerUI.h"

namespace platform::ui {

class CHorizontalLayoutUI : public CContainerUI {
public:
    std::wstring GetClass() const override { return L"HorizontalLayoutUI"; }
    void* GetInterface(std::wstring_view name) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

}  // namespace platform::ui
