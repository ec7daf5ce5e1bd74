/*
 * Finds the handler for a notification, first by virtual window and then by message map. The pumps
 * registered by name are plain pointers that this class does not delete.
 */
#include "platform/ui/CNotifyPump.h"

#include "platform/ui/CControlUI.h"

namespace platform::ui {

bool CNotifyPump::AddVirtualWnd(std::wstring_view name, CNotifyPump* pump) {
    if (!pump || name.empty()) {
        return false;
    }
    // A name already in use keeps its first pump, and the call returns false.
    return m_virtualWnds.emplace(std::wstring(name), pump).second;
}

bool CNotifyPump::RemoveVirtualWnd(std::wstring_view name) {
    auto it = m_virtualWnds.find(name);
    if (it == m_virtualWnds.end()) {
        return false;
    }
    m_virtualWnds.erase(it);
    return true;
}

void CNotifyPump::AddMessageMap(std::vector<NotifyMapEntry> entries) {
    m_maps.insert(m_maps.begin(), std::move(entries));
}

void CNotifyPump::NotifyPump(TNotifyUI& msg) {
    if (!msg.sVirtualWnd.empty()) {
        auto it = m_virtualWnds.find(msg.sVirtualWnd);
        if (it != m_virtualWnds.end()) {
            // Its result is dropped: if that pump has no match, the maps here are not tried. An
            // unregistered name does fall through to them.
            it->second->LoopDispatch(msg);
            return;
        }
    }
    LoopDispatch(msg);
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
    // Without a sender the name is empty, so only entries with no control name can match.
    const std::wstring sender = msg.pSender ? msg.pSender->GetName() : std::wstring();
    for (const auto& map : m_maps) {
        for (const NotifyMapEntry& entry : map) {
            if (entry.type == msg.sType &&
                (entry.controlName.empty() || entry.controlName == sender) && entry.handler) {
                entry.handler(msg);
                return true;
            }
        }
    }
    return false;
}

}  // namespace platform::ui
