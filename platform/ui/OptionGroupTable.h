#pragma once
// The option groups of one window: the options of each group by name, in the order they
// joined. Options in one group are mutually exclusive (COptionUI keeps that).
//
// Threads: the UI thread.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class CControlUI;

class OptionGroupTable {
public:
    // False when the control is in the group already.
    bool Add(std::wstring_view group, CControlUI* control);
    std::vector<CControlUI*> Get(std::wstring_view group) const;
    void Remove(std::wstring_view group, CControlUI* control);
    // Takes a control that is going away out of every group.
    void Forget(const CControlUI* control);
    void Clear() { groups_.clear(); }

private:
    std::map<std::wstring, std::vector<CControlUI*>, std::less<>> groups_;
};

}  // namespace platform::ui
