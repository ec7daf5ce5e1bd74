/*
 * Builds the drop list of a combo as a window of its own and reports the outcome back. Open
 * creates the window, InitWindow copies the combo's rows into it, sizes it and places it, and a
 * row click arrives in Notify. m_pCombo is the link to the combo: Notify and Detach clear it
 * before closing, other closes leave it set for OnFinalMessage to report. OnFinalMessage deletes
 * the object, so callers of Open must not.
 */
#include "platform/ui/CComboWnd.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>

#include "platform/ui/CComboUI.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/WindowApi.h"

namespace platform::ui {

namespace {
constexpr int kDefaultRowHeight = 28;  // layout pixels
constexpr int kMostRowsShown = 8;

// What a row shows: its own text, or for a row made of controls the first text inside it.
std::wstring RowTextOf(CControlUI* row) {
    std::wstring text = row->GetText();
    if (!text.empty()) {
        return text;
    }
    // Children are tried in order, each with its own subtree, until one gives text; if none does,
    // the row stays blank.
    if (auto* container = static_cast<CContainerUI*>(row->GetInterface(DUI_CTR_CONTAINER))) {
        for (int i = 0; i < container->GetCount() && text.empty(); ++i) {
            text = RowTextOf(container->GetItemAt(i));
        }
    }
    return text;
}
}  // namespace

CComboWnd* CComboWnd::Open(CComboUI* combo) {
    CPaintManagerUI* manager = combo ? combo->GetManager() : nullptr;
    if (!manager || !IsWindow(manager->GetPaintWindow())) {
        return nullptr;
    }
    auto* wnd = new CComboWnd(combo);
    if (!wnd->Create(manager->GetPaintWindow(), L"", WS_POPUP, WS_EX_TOOLWINDOW)) {
        delete wnd;
        return nullptr;
    }
    return wnd;
}

void CComboWnd::Detach() {
    if (m_pCombo) {
        m_pCombo = nullptr;
        Close(0);
    }
}

std::wstring CComboWnd::GetSkinFile() {
    return L"<Window><List name=\"combo_drop_list\"/></Window>";
}

void CComboWnd::InitWindow() {
    CPaintManagerUI* owner = m_pCombo ? m_pCombo->GetManager() : nullptr;
    auto* list = static_cast<CListUI*>(m_pm.FindControl(L"combo_drop_list"));
    if (!owner || !list) {
        return;
    }
    list->ApplyAttributeList(owner->GetDefaultAttributeList(L"List"));
    list->SetAttribute(L"vscrollbarstyle", owner->GetDefaultAttributeList(L"VScrollBar"));
    const std::wstring rowLook = owner->GetDefaultAttributeList(L"ListLabelElement");
    int contentHeight = 0;
    int shownHeight = 0;
    // Hidden combo rows get a list row too, so an index means the same row in both. The SelectItem
    // call below and the index Notify reports depend on that.
    for (int i = 0; i < m_pCombo->GetCount(); ++i) {
        CControlUI* source = m_pCombo->GetItemAt(i);
        auto* row = new CListLabelElementUI();
        row->ApplyAttributeList(rowLook);
        row->SetAttribute(L"font", std::to_wstring(m_pCombo->GetFont()));
        // Colour 0 leaves the text colour from rowLook in place; otherwise all eight digits are
        // written, so 0xFF000000 becomes #FF000000.
        if (m_pCombo->GetTextColor() != 0) {
            wchar_t color[16];
            swprintf(color, std::size(color), L"#%08X", m_pCombo->GetTextColor());
            row->SetAttribute(L"textcolor", color);
        }
        row->SetText(RowTextOf(source));
        row->SetVisible(source->IsVisible());
        row->SetEnabled(source->IsEnabled());
        list->Add(row);
        if (source->IsVisible()) {
            const int height = std::max(1, row->EstimateSize(SIZE{m_pCombo->GetWidth(), 0}).cy);
            contentHeight += height;
            if (i < kMostRowsShown) {
                shownHeight += height;
            }
        }
    }
    if (m_pCombo->GetCurSel() >= 0) {
        list->SelectItem(m_pCombo->GetCurSel(), false, false);
    }
    const RECT inset = list->GetInset();
    const int rowFallback = m_pm.ScaleValue(kDefaultRowHeight);
    // If no row among the first eight is visible, shownHeight is 0 and later rows give the height,
    // up to one default row: two visible rows of 20 at scale 1 give min(40, 28) = 28, plus the
    // inset.
    const int height =
        std::max(shownHeight, std::min(contentHeight, rowFallback)) + inset.top + inset.bottom;

    // Under the combo in screen pixels; above it when the screen ends first.
    RECT window;
    GetWindowRect(owner->GetPaintWindow(), &window);
    const RECT& box = m_pCombo->GetPos();
    int x = window.left + box.left;
    int y = window.top + box.bottom;
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // With a window top of 700, a combo from 300 to 330 and a list 200 high, y is 1030 and would
    // end at 1230. On a screen 1080 high the list moves up to 700 + 300 - 200 = 800.
    if (screenHeight > 0 && y + height > screenHeight) {
        y = std::max(0, window.top + box.top - height);
    }
    SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, box.Width(), height, SWP_SHOWWINDOW);
}

void CComboWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_ITEMCLICK && msg.pSender) {
        auto* row = static_cast<IListItemUI*>(msg.pSender->GetInterface(DUI_CTR_LISTITEM));
        CComboUI* combo = m_pCombo;
        // Cleared before Close so that OnFinalMessage does not report a plain close as well as the
        // choice; the local copy still reaches the combo.
        m_pCombo = nullptr;
        Close(0);
        if (row && combo) {
            combo->OnDropListChoice(row->GetIndex());
        }
        return;
    }
    WindowImplBase::Notify(msg);
}

LRESULT CComboWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
        Close(0);
        bHandled = TRUE;
        return 0;
    }
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        Close(0);
        bHandled = TRUE;
        return 0;
    }
    // Typing while the list is open goes on to the combo (an editable combo takes the text).
    if ((msg == WM_CHAR || msg == WM_KEYDOWN || msg == WM_KEYUP) && m_pCombo &&
        m_pCombo->GetManager()) {
        bHandled = TRUE;
        return platform::ui::SendMessage(m_pCombo->GetManager()->GetPaintWindow(), msg, wParam,
                                         lParam);
    }
    return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, bHandled);
}

void CComboWnd::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    if (m_pCombo) {
        m_pCombo->OnDropListClosed(this);
    }
    delete this;
}

}  // namespace platform::ui
