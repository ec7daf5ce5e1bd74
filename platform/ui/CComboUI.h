#pragma once
// A drop-down choice of rows (label or container rows, each with its own user data). The
// control shows the selected row's text. A click sends "dropdown" and opens the drop list
// (CComboWnd) under the combo; choosing a row there selects it with notification. SelectItem with bTriggerEvent sends "itemselect"
// (wParam the new row, lParam the previous one); without it the change is silent.
// The layout chooses the row shown first with the combo's "selectedid" or a row's
// selected="true"; either takes effect, silently, when that row is added.
// Text attributes: "font", "textcolor", "disabledtextcolor", "textpadding", "align".

#include "platform/ui/CContainerUI.h"
#include "platform/ui/IPainter.h"

namespace platform::ui {

class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    ~CComboUI() override;
    std::wstring GetClass() const override { return L"ComboUI"; }
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index, bool bDoNotDestroy = false) override;
    void RemoveAll() override;

    int GetCurSel() const override { return m_iCurSel; }
    // -1 clears the selection.
    bool SelectItem(int index, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    // The system's name for the same operation.
    bool SelectItem1(int index, bool bTakeFocus, bool bTriggerEvent) {
        return SelectItem(index, bTakeFocus, bTriggerEvent);
    }
    bool UnSelectItem(int index, bool bOthers = false) override;

    bool Activate() override;
    bool IsDropped() const { return m_bDropped; }
    // Closes the drop list without choosing.
    void CloseDropList();
    // The drop list's window (CComboWnd) while it is open.
    CComboWnd* GetDropWindow() const { return m_pWindow; }
    // From the drop list: the user chose a row, or the list closed by itself.
    void OnDropListChoice(int index);
    void OnDropListClosed(CComboWnd* window);
    int GetFont() const { return m_iFont; }
    DWORD GetTextColor() const { return m_dwTextColor; }

    // The selected row's text (in the language when the row is in resource-text mode).
    std::wstring GetText() const override;
    void DoEvent(TEventUI& event) override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    void PaintText(HDC hDC) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;

protected:
    IListItemUI* ItemAt(int index) const;

    int m_iCurSel = -1;
    // The row "selectedid" asked for before it was added; -1 when none is waiting.
    int m_iInitSel = -1;
    bool m_bDropped = false;
    CComboWnd* m_pWindow = nullptr;
    int m_iFont = -1;
    DWORD m_dwTextColor = 0xFF000000;
    DWORD m_dwDisabledTextColor = 0;
    RECT m_rcTextPadding;
    UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
};

}  // namespace platform::ui
