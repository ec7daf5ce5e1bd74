/*
 * Shows a pop-up menu and reports the chosen item to the main window by a posted message. Init
 * creates the window, enters it in a list shared by all menus, restores the check marks and only
 * then places and shows it. A click on an item comes in through Notify and ends in Choose, which
 * posts the record and closes the menu. The final window message takes the menu off the shared
 * list.
 */
#include "platform/ui/CMenuWnd.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <vector>

#include "platform/ui/CListUI.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"

namespace platform::ui {

namespace {

std::vector<CMenuWnd*>& OpenMenus() {
    static std::vector<CMenuWnd*> menus;  // UI thread only
    return menus;
}

// Cuts text to fit and always terminates it: a 300-character name in a 256-character field keeps
// its first 255. The capacity must be at least 1, because 0 would wrap round in the subtraction.
void CopyText(wchar_t* target, size_t capacity, const std::wstring& text) {
    const size_t length = std::min(text.size(), capacity - 1);
    std::wmemcpy(target, text.data(), length);
    target[length] = L'\0';
}

}  // namespace

CMenuWnd::CMenuWnd() = default;

CMenuWnd::~CMenuWnd() {
    auto& menus = OpenMenus();
    // Does nothing when OnFinalMessage has already removed the entry or when Create failed and
    // none was made.
    menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

bool CMenuWnd::Init(CMenuElementUI* /*owner*/, std::wstring_view xml, POINT point,
                    CPaintManagerUI* mainPaintManager, MenuCheckStates* checkStates,
                    DWORD alignment) {
    // GetSkinFile returns this text, so it is stored before the window is created.
    m_sXml = xml;
    m_pMainManager = mainPaintManager;
    m_pCheckStates = checkStates;
    const HWND owner = mainPaintManager ? mainPaintManager->GetPaintWindow() : nullptr;
    if (!Create(owner, L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
        return false;
    }
    OpenMenus().push_back(this);
    if (m_pCheckStates) {
        for (CControlUI* control : m_pm.FindSubControlsByClass(nullptr, L"MenuElementUI")) {
            auto* item = static_cast<CMenuElementUI*>(control);
            auto it = m_pCheckStates->find(item->GetName());
            // An item missing from the map keeps the state its layout gave it.
            if (it != m_pCheckStates->end()) {
                item->SetChecked(it->second);
            }
        }
    }
    RECT rc;
    GetWindowRect(m_hWnd, &rc);
    const int cx = rc.Width();
    const int cy = rc.Height();
    // With the right bit, a point at x = 500 and a menu 120 wide give a left edge of 380.
    int x = (alignment & eMenuAlignment_Right) != 0 ? point.x - cx : point.x;
    int y = (alignment & eMenuAlignment_Bottom) != 0 ? point.y - cy : point.y;
    // On a screen 1920 wide, a menu 120 wide asked for at 1900 moves to 1800. The inner max keeps
    // the upper bound at 0 for a menu larger than the screen, since std::clamp needs low <= high.
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - cx));
    y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - cy));
    SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    return true;
}

void CMenuWnd::DestroyMenu() {
    // Walks a copy, because OnFinalMessage erases from the shared list while the windows are being
    // destroyed.
    const std::vector<CMenuWnd*> menus = OpenMenus();
    for (CMenuWnd* menu : menus) {
        if (IsWindow(menu->GetHWND())) {
            DestroyWindow(menu->GetHWND());
        }
    }
}

size_t CMenuWnd::OpenMenuCount() {
    return OpenMenus().size();
}

CControlUI* CMenuWnd::CreateControl(const wchar_t* pstrClass) {
    if (IEquals(pstrClass, L"Menu")) {
        return new CListUI();
    }
    if (IEquals(pstrClass, L"MenuElement")) {
        return new CMenuElementUI();
    }
    return nullptr;
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_ITEMCLICK && msg.pSender) {
        if (auto* item = static_cast<CMenuElementUI*>(msg.pSender->GetInterface(L"MenuElement"))) {
            Choose(item);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

LRESULT CMenuWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
        Close(0);
        bHandled = TRUE;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, bHandled);
}

void CMenuWnd::Choose(CMenuElementUI* item) {
    if (!item->IsEnabled()) {
        return;
    }
    if (item->IsCheckItem()) {
        // Toggled before the record is filled, so that bChecked and the map both carry the new
        // state.
        item->SetChecked(!item->GetChecked());
        if (m_pCheckStates) {
            (*m_pCheckStates)[item->GetName()] = item->GetChecked();
        }
    }
    if (m_pMainManager && IsWindow(m_pMainManager->GetPaintWindow())) {
        // Raw operator new matches the operator delete in DeletePtr.
        auto* cmd = new (::operator new(sizeof(MenuCmd))) MenuCmd{};
        CopyText(cmd->szName, std::size(cmd->szName), item->GetName());
        CopyText(cmd->szUserData, std::size(cmd->szUserData), item->GetUserData());
        CopyText(cmd->szText, std::size(cmd->szText), item->GetText());
        cmd->bChecked = item->GetChecked() ? TRUE : FALSE;
        // Once posted, the record belongs to the receiver and must not be touched here. If the
        // post fails nobody will receive it, so it is freed at once.
        if (!platform::ui::PostMessage(m_pMainManager->GetPaintWindow(), WM_MENUCLICK,
                                       reinterpret_cast<WPARAM>(cmd), 0)) {
            CPaintManagerUI::DeletePtr(cmd);
        }
    }
    Close(0);
}

void CMenuWnd::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    auto& menus = OpenMenus();
    menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

}  // namespace platform::ui
