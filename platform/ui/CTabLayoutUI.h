#pragma once
// Pages of which one is shown at a time; every page fills the whole area. Selecting a page
// hides the others and, when asked to, sends "tabselect" (wParam new page, lParam old page).
// The layout's "selectedid" names the page shown first; the pages are added after the
// attribute is read, so the choice waits until its page arrives.

#include "platform/ui/CContainerUI.h"

namespace platform::ui {

class CTabLayoutUI : public CContainerUI {
public:
    std::wstring GetClass() const override { return L"TabLayoutUI"; }
    void* GetInterface(std::wstring_view name) override;

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index, bool bDoNotDestroy = false) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_iCurSel; }
    // False for an index out of range; selecting the shown page again does nothing.
    virtual bool SelectItem(int index, bool bTriggerEvent = true);
    bool SelectItem(CControlUI* control, bool bTriggerEvent = true);

    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    int m_iCurSel = -1;
    // The page "selectedid" asked for while it did not exist yet; -1 when none is waiting.
    int m_iInitSel = -1;
};

}  // namespace platform::ui
