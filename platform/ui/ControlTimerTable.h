#pragma once
// The control timers of one paint manager: each {control, id} runs on a window timer of the
// manager's window with an id of its own, from kFirstControlTimerId up, apart from the ids
// windows choose. Safe from any thread.

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform::ui {

class CControlUI;

class ControlTimerTable {
public:
    static constexpr UINT_PTR kFirstControlTimerId = 0x100000;
    static bool IsControlTimerId(UINT_PTR windowId) { return windowId >= kFirstControlTimerId; }

    // The window-timer id of {control, id}, made on first use.
    UINT_PTR Arm(CControlUI* control, UINT id);
    // The window-timer id of {control, id}, forgotten; nullopt when it has none.
    std::optional<UINT_PTR> Remove(CControlUI* control, UINT id);
    // The window-timer ids of every timer of the control (of every control for null).
    std::vector<UINT_PTR> RemoveAll(CControlUI* control);
    bool Has(CControlUI* control, UINT id) const;
    std::optional<std::pair<CControlUI*, UINT>> Lookup(UINT_PTR windowId) const;

private:
    struct Entry {
        CControlUI* control = nullptr;
        UINT localId = 0;
        UINT_PTR windowId = 0;
    };
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    UINT_PTR nextId_ = kFirstControlTimerId;
};

}  // namespace platform::ui
