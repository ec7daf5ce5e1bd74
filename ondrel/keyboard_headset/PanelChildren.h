#pragma once
// The named controls of a panel, each looked up among the panel's descendants on first use and
// kept. A name not found is looked up again next time, so a layout that gains the control later
// is served; until then the caller's operation does nothing. UI thread only.

#include <map>
#include <string>
#include <string_view>

#include "platform/ui/CContainerUI.h"

class PanelChildren {
public:
    explicit PanelChildren(platform::ui::CContainerUI& panel) : panel_(panel) {}

    platform::ui::CControlUI* Child(std::wstring_view name) {
        auto it = children_.find(name);
        if (it != children_.end() && it->second) {
            return it->second;
        }
        platform::ui::CControlUI* control = panel_.FindSubControl(name);
        children_.insert_or_assign(std::wstring(name), control);
        return control;
    }

    // The control as the toolkit interface of that name (null when missing).
    template <typename T>
    T* As(std::wstring_view name, const wchar_t* interfaceName) {
        platform::ui::CControlUI* control = Child(name);
        return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
    }

private:
    platform::ui::CContainerUI& panel_;
    std::map<std::wstring, platform::ui::CControlUI*, std::less<>> children_;
};
