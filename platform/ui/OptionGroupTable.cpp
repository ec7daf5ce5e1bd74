/*
 * Keeps lists of control pointers by group name, without owning the controls. A group comes into
 * being with its first Add and stays in the map when its last member leaves, until Clear. Forget
 * must run before a control is destroyed, since Get hands out the stored pointers.
 */
#include "platform/ui/OptionGroupTable.h"

#include <algorithm>

namespace platform::ui {

bool OptionGroupTable::Add(std::wstring_view group, CControlUI* control) {
    auto& members = groups_[std::wstring(group)];
    if (std::find(members.begin(), members.end(), control) != members.end()) {
        return false;
    }
    members.push_back(control);
    return true;
}

std::vector<CControlUI*> OptionGroupTable::Get(std::wstring_view group) const {
    // The map's transparent comparison finds the view without building a string. An unknown group
    // and an emptied one both give an empty vector.
    auto it = groups_.find(group);
    return it == groups_.end() ? std::vector<CControlUI*>() : it->second;
}

void OptionGroupTable::Remove(std::wstring_view group, CControlUI* control) {
    auto it = groups_.find(group);
    if (it != groups_.end()) {
        auto& members = it->second;
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    }
}

void OptionGroupTable::Forget(const CControlUI* control) {
    for (auto& [name, members] : groups_) {
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    }
}

}  // namespace platform::ui
