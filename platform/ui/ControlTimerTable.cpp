/*
 * Maps each pair of control and local id to a window-timer id and back. It only keeps the records:
 * Arm and the remove calls return the ids, and starting or stopping the timers is left to the
 * caller. Each method holds the lock for its whole run.
 */
#include "platform/ui/ControlTimerTable.h"

#include <algorithm>

namespace platform::ui {

UINT_PTR ControlTimerTable::Arm(CControlUI* control, UINT id) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.control == control && e.localId == id; });
    if (it != entries_.end()) {
        return it->windowId;
    }
    // Ids only count up and are not reused. The first pair gets 0x100000 and the next 0x100001;
    // removing the first and arming it again gives 0x100002, so a late tick of the old timer finds
    // nothing in Lookup.
    entries_.push_back(Entry{control, id, nextId_});
    return nextId_++;
}

std::optional<UINT_PTR> ControlTimerTable::Remove(CControlUI* control, UINT id) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.control == control && e.localId == id; });
    if (it == entries_.end()) {
        return std::nullopt;
    }
    const UINT_PTR windowId = it->windowId;
    entries_.erase(it);
    return windowId;
}

std::vector<UINT_PTR> ControlTimerTable::RemoveAll(CControlUI* control) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<UINT_PTR> ids;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!control || it->control == control) {
            ids.push_back(it->windowId);
            // Erasing yields the next entry, so the iterator advances only in the other branch.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return ids;
}

bool ControlTimerTable::Has(CControlUI* control, UINT id) const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.control == control && e.localId == id; });
}

std::optional<std::pair<CControlUI*, UINT>> ControlTimerTable::Lookup(UINT_PTR windowId) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.windowId == windowId; });
    if (it == entries_.end()) {
        return std::nullopt;
    }
    return std::make_pair(it->control, it->localId);
}

}  // namespace platform::ui
