#pragma once
// Routes notifications to handlers by message maps: a window class lists entries {type,
// control name, handler}; an empty control name matches every control. A subclass's map is
// searched before its base's, each in entry order, and the first match handles the
// notification. A notification whose sender belongs to a virtual window (the control's
// "virtualwnd") goes to the pump registered under that name instead.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiInterfaces.h"

namespace platform::ui {

struct NotifyMapEntry {
    std::wstring type;
    std::wstring controlName;
    std::function<void(TNotifyUI&)> handler;
};

class CNotifyPump {
public:
    virtual ~CNotifyPump() = default;

    bool AddVirtualWnd(std::wstring_view name, CNotifyPump* pump);
    bool RemoveVirtualWnd(std::wstring_view name);
    void NotifyPump(TNotifyUI& msg);
    // True when an entry of the maps handled it.
    bool LoopDispatch(TNotifyUI& msg);

protected:
    // Called by each class's constructor with its map; later (more derived) maps come first.
    void AddMessageMap(std::vector<NotifyMapEntry> entries);

private:
    std::vector<std::vector<NotifyMapEntry>> m_maps;
    std::map<std::wstring, CNotifyPump*, std::less<>> m_virtualWnds;
};

}  // namespace platform::ui
