// The main window's view of its device bar and device pages: which page is current, how many
// entries are shown, and closing the sub-windows when the device under them changes.
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/shell/MainWnd.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

CTessaronUSBDevice* CMainWnd::GetCurrentDevice() {
    // The page that "device_switch" shows is the page of the selected device-bar entry.
    CControlUI* control = m_pm.FindControl(L"device_switch");
    auto* pages = control ? static_cast<CTabLayoutUI*>(control->GetInterface(DUI_CTR_TABLAYOUT)) : nullptr;
    if (!pages || pages->GetCount() == 0) {
        return nullptr;
    }
    const int selected = pages->GetCurSel();
    CControlUI* page = pages->GetItemAt(selected >= 0 ? selected : pages->GetCount() - 1);
    return dynamic_cast<CTessaronUSBDevice*>(page);
}

bool CMainWnd::FindFirstShownDevice(int& index, int& count) {
    index = -1;
    count = 0;
    CControlUI* control = m_pm.FindControl(L"device_select_layout");
    auto* bar = control ? static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
    if (!bar) {
        return false;
    }
    for (int i = 0; i < bar->GetCount(); ++i) {
        CControlUI* entry = bar->GetItemAt(i);
        if (entry && entry->IsVisible()) {
            if (index < 0) {
                index = i;
            }
            ++count;
        }
    }
    return count > 0;
}

void CMainWnd::CloseSubWindows() {
    for (HWND window : {m_hSettingsWnd, m_hAboutWnd, m_hColorWnd, m_hMusicWnd}) {
        if (window && IsWindow(window)) {
            platform::ui::SendMessage(window, WM_CLOSE, 0, 0);
        }
    }
}
