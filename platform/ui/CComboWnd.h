#pragma once
// The drop list of a combo: a pop-up window under the combo (above it when the screen ends
// below) listing the combo's rows, the selected one marked. Choosing a row selects it in the
// combo as the user does ("itemselect") and closes the list; a press elsewhere (the list loses
// activation) or Escape closes it without a choice; other keys typed while it is open go to
// the combo. The rows are drawn with the look the combo's window gives "List",
// "ListLabelElement" and "VScrollBar" (the theme), in the combo's font and text colour.
//
// Threads: the UI thread. The window deletes itself when it is destroyed; a combo that goes
// first detaches itself.

#include "platform/ui/WindowImplBase.h"

namespace platform::ui {

class CComboUI;

class CComboWnd : public WindowImplBase {
public:
    // Opens the list of combo; null when the window cannot be made.
    static CComboWnd* Open(CComboUI* combo);

    // The combo is going away: the list closes and never touches it again.
    void Detach();

    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

protected:
    std::wstring GetWindowClassName() const override { return L"ComboWnd"; }
    std::wstring GetSkinFile() override;
    void OnFinalMessage(HWND hWnd) override;

private:
    explicit CComboWnd(CComboUI* combo) : m_pCombo(combo) {}

    CComboUI* m_pCombo;
};

}  // namespace platform::ui
