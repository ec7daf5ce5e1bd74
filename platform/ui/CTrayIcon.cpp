/*
 * Keeps the state of a tray icon and turns actions on it into messages posted to its window.
 * Changes to an enabled icon go to the installed host through TellHost, and the host can read the
 * menu back with GetMenuItems. Enabled icons are also listed in a locked registry that FindFor
 * searches by window. CreateTrayIcon has to come first: until then the tooltip and image setters,
 * ChooseMenuItem and SimulateMouse return false.
 */
#include "platform/ui/CTrayIcon.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"
#include "platform/ui/CMenuWnd.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/UiDefines.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/XmlDocument.h"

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

ITrayHost* g_trayHost = nullptr;

// Cuts the text to fit and always ends it with a null, so capacity must be at least 1. With
// capacity 4, "hello" becomes "hel".
void CopyText(wchar_t* target, size_t capacity, const std::wstring& text) {
    const size_t length = std::min(text.size(), capacity - 1);
    std::wmemcpy(target, text.data(), length);
    target[length] = L'\0';
}

// The <MenuElement> items of a menu layout, in document order at any depth.
void CollectMenuElements(const XmlNode& node, const std::function<void(const XmlNode&)>& take) {
    for (const XmlNode& child : node.children) {
        if (IEquals(child.name, L"MenuElement")) {
            take(child);
        }
        // Descends into matching elements too, so nested items end up in the same flat list, right
        // after their parent.
        CollectMenuElements(child, take);
    }
}

}  // namespace

void SetTrayHost(ITrayHost* host) {
    g_trayHost = host;
}

ITrayHost* GetTrayHost() {
    return g_trayHost;
}

CTrayIcon::~CTrayIcon() {
    DeleteTrayIcon();
}

// Silent before creation and after deletion, so the host hears of changes only for an icon that
// exists.
void CTrayIcon::TellHost() const {
    if (g_trayHost && m_bEnabled) {
        g_trayHost->OnTrayChanged(*this);
    }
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
    {
        std::lock_guard<std::mutex> guard(Icons().lock);
        // Calling this again on a live icon only updates its fields; the search keeps it from
        // being listed twice.
        if (std::find(Icons().icons.begin(), Icons().icons.end(), this) == Icons().icons.end()) {
            Icons().icons.push_back(this);
        }
    }
    // Runs after the guard's block has ended, because the mutex is not recursive and a host
    // calling FindFor from its callback would otherwise deadlock.
    TellHost();
}

void CTrayIcon::DeleteTrayIcon() {
    // Remembered so that the host is told once: the destructor calls this again after an explicit
    // delete, and that second call must stay quiet.
    const bool wasEnabled = m_bEnabled;
    m_bEnabled = false;
    m_bVisible = false;
    {
        std::lock_guard<std::mutex> guard(Icons().lock);
        auto& icons = Icons().icons;
        icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
    }
    if (wasEnabled && g_trayHost) {
        g_trayHost->OnTrayRemoved(*this);
    }
}

bool CTrayIcon::SetTooltipText(std::wstring_view toolTip) {
    if (!m_bEnabled) {
        return false;
    }
    m_sToolTip = toolTip;
    TellHost();
    return true;
}

bool CTrayIcon::SetIcon(UINT iconId) {
    if (!m_bEnabled) {
        return false;
    }
    m_uIconId = iconId;
    TellHost();
    return true;
}

void CTrayIcon::SetShowIcon() {
    // Tied to m_bEnabled, so an icon that was deleted or never created cannot become visible.
    m_bVisible = m_bEnabled;
    TellHost();
}

void CTrayIcon::SetHideIcon() {
    m_bVisible = false;
    TellHost();
}

bool CTrayIcon::SetMenuLayout(std::wstring_view xml) {
    // The name is tried as a layout id first; when the resource index has no path for it, it is
    // used as a file name itself.
    std::wstring file = CResourceManager::GetInstance().GetXmlPath(xml);
    if (file.empty()) {
        file = xml;
    }
    std::string error;
    const std::optional<XmlNode> root = XmlDocument::ParseFile(ResolveResourceFile(file), &error);
    if (!root) {
        DebugOutput("tray menu " + Utf8FromWide(xml) + ": " + error + "\n");
        return false;
    }
    std::vector<LayoutItem> items;
    CollectMenuElements(*root, [&](const XmlNode& element) {
        LayoutItem item;
        for (const auto& [name, value] : element.attributes) {
            if (IEquals(name, L"name")) {
                item.name = value;
            } else if (IEquals(name, L"text")) {
                item.text = value;
            } else if (IEquals(name, L"userdata")) {
                item.userData = value;
            } else if (IEquals(name, L"resourcetext")) {
                item.resourceText = ParseBool(value);
            } else if (IEquals(name, L"checked")) {
                item.checked = ParseBool(value);
            }
        }
        items.push_back(std::move(item));
    });
    // Replaced only after the file has parsed, so a failed read leaves the old menu in place.
    m_menu = std::move(items);
    TellHost();
    return true;
}

std::vector<TrayMenuItem> CTrayIcon::GetMenuItems() const {
    std::vector<TrayMenuItem> items;
    // The window's item takes index 0, so entry n of this list is m_menu[n - 1]. Resource texts
    // are looked up on each call and not stored.
    items.push_back(TrayMenuItem{L"", m_sToolTip, L"", false});
    for (const LayoutItem& item : m_menu) {
        items.push_back(TrayMenuItem{
            item.name,
            item.resourceText ? CResourceManager::GetInstance().GetText(item.text) : item.text,
            item.userData, item.checked});
    }
    return items;
}

bool CTrayIcon::ChooseMenuItem(size_t index) const {
    // An index equal to m_menu.size() is valid because of the extra first item: with two layout
    // items, 0, 1 and 2 can be chosen.
    if (!m_bEnabled || index > m_menu.size()) {
        return false;
    }
    if (index == 0) {
        return PostMessage(m_hWnd, m_uMessage, m_uIconId, static_cast<LPARAM>(WM_LBUTTONUP));
    }
    const TrayMenuItem item = GetMenuItems()[index];
    // The same record a CMenuWnd posts; the receiver frees it with CPaintManagerUI::DeletePtr.
    auto* cmd = new (::operator new(sizeof(MenuCmd))) MenuCmd{};
    CopyText(cmd->szName, std::size(cmd->szName), item.name);
    CopyText(cmd->szUserData, std::size(cmd->szUserData), item.userData);
    CopyText(cmd->szText, std::size(cmd->szText), item.text);
    cmd->bChecked = item.checked ? TRUE : FALSE;
    // The posted message carries the record to its receiver. When posting fails nobody will
    // receive it, so it is freed here.
    if (!PostMessage(m_hWnd, WM_MENUCLICK, reinterpret_cast<WPARAM>(cmd), 0)) {
        CPaintManagerUI::DeletePtr(cmd);
        return false;
    }
    return true;
}

bool CTrayIcon::SimulateMouse(UINT mouseMessage) const {
    // A hidden icon takes no mouse action, while ChooseMenuItem asks only that the icon is
    // enabled.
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
