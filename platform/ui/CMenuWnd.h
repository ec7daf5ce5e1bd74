#pragma once
// A pop-up menu window built from a menu layout: a <Menu> list of <MenuElement> items. Init
// places it at a point by the alignment bits (eMenuAlignment_Left/Right: the menu's left or
// right edge at the point; Top/Bottom: its top or bottom edge) inside the screen and shows it.
// Choosing an item posts WM_MENUCLICK to the window of the main paint manager with a new
// MenuCmd record in wParam (the receiver frees it with CPaintManagerUI::DeletePtr), keeps a
// check item's new state in the check-state map, and closes the menu.

#include <map>
#include <string>

#include "platform/ui/CMenuElementUI.h"
#include "platform/ui/WindowImplBase.h"

namespace platform::ui {

struct MenuCmd {
    wchar_t szName[256];
    wchar_t szUserData[1024];
    wchar_t szText[1024];
    BOOL bChecked;
};

using MenuCheckStates = std::map<std::wstring, bool>;

class CMenuWnd : public WindowImplBase {
public:
    CMenuWnd();
    ~CMenuWnd() override;

    // False when the layout cannot be built.
    bool Init(CMenuElementUI* owner, std::wstring_view xml, POINT point,
              CPaintManagerUI* mainPaintManager, MenuCheckStates* checkStates = nullptr,
              DWORD alignment = eMenuAlignment_Left | eMenuAlignment_Top);
    // Closes every open menu window.
    static void DestroyMenu();
    static size_t OpenMenuCount();

    CControlUI* CreateControl(const wchar_t* pstrClass) override;
    void Notify(TNotifyUI& msg) override;
    // A menu closes when it loses activation (the user clicked elsewhere).
    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

protected:
    std::wstring GetWindowClassName() const override { return L"MenuWnd"; }
    std::wstring GetSkinFile() override { return m_sXml; }
    void OnFinalMessage(HWND hWnd) override;

private:
    void Choose(CMenuElementUI* item);

    std::wstring m_sXml;
    CPaintManagerUI* m_pMainManager = nullptr;
    MenuCheckStates* m_pCheckStates = nullptr;
};

}  // namespace platform::ui
