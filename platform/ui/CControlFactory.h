#pragma once
// The process-wide table of control classes by name: the program registers its own controls
// at start-up, and the layout builder asks it for tags that neither the built-ins nor the
// window's creation callback know. Safe to use from any thread.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform::ui {

class CControlUI;
using CreateClass = CControlUI* (*)();

class CControlFactory {
public:
    static CControlFactory& GetInstance();

    // A later registration of the same name replaces the earlier one.
    void RegistControl(std::wstring_view name, CreateClass creator);
    // A new control for the registered name: the name as given, else "C" + name + "UI" (so a
    // layout tag "DeviceOption" finds the class registered as "CDeviceOptionUI"); null when
    // neither is registered or the creator gives none.
    CControlUI* CreateControl(std::wstring_view name) const;
    bool IsRegistered(std::wstring_view name) const;

private:
    mutable std::mutex lock_;
    std::map<std::wstring, CreateClass, std::less<>> creators_;
};

}  // namespace platform::ui
