/*
 * Passes mouse events from the capture source on to windows that asked for them, as registered
 * window messages. InstallHook keeps one watcher per window in a map and gives its address to the
 * capture source, and UnInstallHook takes both away. Each event turns the watcher's mode into a
 * message and is sent before OnMouse returns.
 */
#include "stand_ins/klystan/Klystan.h"

#include <map>

#include "platform/input/Capture.h"
#include "platform/ui/WindowApi.h"

namespace {

using platform::ui::HWND;
using platform::ui::UINT;

class Watcher final : public platform::input::CaptureSink {
public:
    Watcher(HWND window, int mode) : window_(window), mode_(mode) {}
    bool OnKey(std::uint32_t, const platform::input::KeyHookRecord&) override { return false; }
    void OnMouse(std::uint32_t message, const platform::input::MouseHookRecord& record) override {
        const UINT registered = klystan::MessageForMode(mode_);
        // InstallHook accepts a mode without a message, such as 3, but its events end here.
        if (registered == 0) {
            return;
        }
        platform::input::MouseHookRecord copy = record;
        platform::ui::SendMessage(window_, registered, message, reinterpret_cast<platform::ui::LPARAM>(&copy));
    }

private:
    HWND window_;
    int mode_;
};

std::map<HWND, Watcher>& Watchers() {
    static std::map<HWND, Watcher> watchers;
    return watchers;
}

}  // namespace

namespace klystan {

UINT MessageForMode(int mode) {
    const wchar_t* name = nullptr;
    switch (mode) {
    case 1:
    case 0x100: name = L"WM_HOOK_MOU_SINGLEKEY_MSG"; break;
    case 2:
    case 0x200: name = L"WM_HOOK_MOU_HITKEY_MSG"; break;
    case 0x400: name = L"WM_HOOK_MOU_KBMACRO_MSG"; break;
    case 4: name = L"WM_HOOK_KEY_MSMACRO_MSG"; break;
    case 8: name = L"WM_HOOK_KEY_MSMACROPREVIOUS_MSG"; break;
    case 0x10: name = L"WM_HOOK_KEY_MSMACROLATER_MSG"; break;
    case 0x20: name = L"WM_HOOK_KEY_MSMACROSINGLE_MSG"; break;
    default: return 0;
    }
    return platform::ui::RegisterWindowMessage(name);
}

bool IsInstalled(HWND window) { return Watchers().count(window) != 0; }

}  // namespace klystan

extern "C" int InstallHook(HWND window, int mode) {
    // Without this, try_emplace would keep an existing entry with its old mode.
    UnInstallHook(window);
    auto [it, added] = Watchers().try_emplace(window, window, mode);
    // std::map doesn't move its nodes, so the address holds while other windows come and go.
    platform::input::GetCaptureSource().AddMouseWatcher(&it->second);
    return 1;
}

extern "C" int UnInstallHook(HWND window) {
    auto it = Watchers().find(window);
    if (it != Watchers().end()) {
        // The source holds this address, so it must let go before erase destroys the watcher.
        platform::input::GetCaptureSource().RemoveMouseWatcher(&it->second);
        Watchers().erase(it);
    }
    return 1;
}
