/*
 * Keeps one shared table from control names to creator functions: registering fills it, creation
 * looks a name up, and both do so under one mutex.
 */
#include "platform/ui/CControlFactory.h"

namespace platform::ui {

CControlFactory& CControlFactory::GetInstance() {
    static CControlFactory factory;
    return factory;
}

void CControlFactory::RegistControl(std::wstring_view name, CreateClass creator) {
    if (name.empty() || !creator) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    creators_[std::wstring(name)] = creator;
}

CControlUI* CControlFactory::CreateControl(std::wstring_view name) const {
    // The creator is copied out under the lock and called after its release, so a control's
    // constructor may itself use the factory without deadlocking on this non-recursive mutex.
    CreateClass creator = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = creators_.find(name);
        if (it == creators_.end()) {
            it = creators_.find(L"C" + std::wstring(name) + L"UI");
        }
        if (it != creators_.end()) {
            creator = it->second;
        }
    }
    return creator ? creator() : nullptr;
}

bool CControlFactory::IsRegistered(std::wstring_view name) const {
    std::lock_guard<std::mutex> guard(lock_);
    return creators_.find(name) != creators_.end();
}

}  // namespace platform::ui
