#include "platform/ui/CTrayIcon.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/ui/UiDefines.h"
#include "platform/ui/WindowApi.h"

namespace platform::ui {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<CTrayIcon*> icons;
};

Registry& Icons() {
    static Registry registry;
    return registry;
}

}  // namespace

CTrayIcon::~CTrayIcon() {
    DeleteTrayIcon();
}

void CTrayIcon::CreateTrayIcon(HWND hWnd, UINT iconId, std::wstring_view toolTip, UINT message) {
    if (!IsWindow(hWnd)) {
        return;
    }
    m_hWnd = hWnd;
    m_uIconId = iconId;
    m_uMessage = message == 0 ? UIMSG_TRAYICON : message;
    m_sToolTip = toolTip;
    m_bEnabled = true;
    m_bVisible = true;
    std::lock_guard<std::mutex> guard(Icons().lock);
    if (std::find(Icons().icons.begin(), Icons().icons.end(), this) == Icons().icons.end()) {
        Icons().icons.push_back(this);
    }
}

void CTrayIcon::DeleteTrayIcon() {
    m_bEnabled = false;
    m_bVisible = false;
    std::lock_guard<std::mutex> guard(Icons().lock);
    auto& icons = Icons().icons;
    icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
}

bool CTrayIcon::SetTooltipText(std::wstring_view toolTip) {
    if (!m_bEnabled) {
        return false;
    }
    m_sToolTip = toolTip;
    return true;
}

bool CTrayIcon::SetIcon(UINT iconId) {
    if (!m_bEnabled) {
        return false;
    }
    m_uIconId = iconId;
    return true;
}

bool CTrayIcon::SimulateMouse(UINT mouseMessage) const {
    if (!m_bEnabled || !m_bVisible) {
        return false;
    }
    return PostMessage(m_hWnd, m_uMessage, m_uIconId, static_cast<LPARAM>(mouseMessage));
}

CTrayIcon* CTrayIcon::FindFor(HWND hWnd) {
    std::lock_guard<std::mutex> guard(Icons().lock);
    for (CTrayIcon* icon : Icons().icons) {
        if (icon->m_hWnd == hWnd) {
            return icon;
        }
    }
    return nullptr;
}

}  // namespace platform::ui
