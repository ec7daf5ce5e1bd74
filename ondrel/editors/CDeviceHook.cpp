/*
 * Connects the process-wide key capture to one target window. SetHook starts the capture source
 * with the shared KeySink and records window and mode; for each captured key the sink calls
 * KeyboardProc, which reads that record to choose the message and its receiver. CDeviceHook
 * objects hold no state of their own, so destroying any instance ends the capture, whichever
 * instance started it.
 */
#include "ondrel/editors/CDeviceHook.h"

#include "platform/input/KeyMap.h"
#include "platform/ui/WindowApi.h"
#include "stand_ins/klystan/Klystan.h"

namespace {

struct HookState {
    bool keyboardOn = false;
    platform::ui::HWND window = nullptr;
    std::uint32_t mode = 0;
    int ownerId = 0;  // kept for the caller; not otherwise used
};

HookState& State() {
    static HookState state;
    return state;
}

// Adapter from the capture source's interface to the static procedure; OnKey's result decides
// whether the key is swallowed. Mouse records are ignored here.
class KeySink final : public platform::input::CaptureSink {
public:
    bool OnKey(std::uint32_t message, const platform::input::KeyHookRecord& record) override {
        return CDeviceHook::KeyboardProc(message, record);
    }
    void OnMouse(std::uint32_t, const platform::input::MouseHookRecord&) override {}
};

KeySink& Sink() {
    static KeySink sink;
    return sink;
}

}  // namespace

CDeviceHook::~CDeviceHook() { Unhook(); }

platform::ui::UINT CDeviceHook::MessageForMode(std::uint32_t mode) {
    const wchar_t* name = nullptr;
    // Modes are matched as whole values, not tested bit by bit: 3 is neither 1 nor 2 and yields 0.
    switch (mode) {
    case 1: name = L"WM_HOOK_KEY_SINGLEKEY_MSG"; break;
    case 2: name = L"WM_HOOK_KEY_HITKEY_MSG"; break;
    case 4: name = L"WM_HOOK_KEY_KBMACRO_MSG"; break;
    case 8: name = L"WM_HOOK_KEY_KBMACROPREVIOUS_MSG"; break;
    case 0x10: name = L"WM_HOOK_KEY_KBMACROLATER_MSG"; break;
    case 0x20: name = L"WM_HOOK_KEY_KBMACROSINGLE_MSG"; break;
    case 0x100: name = L"WM_HOOK_MOU_SINGLEKEY_MSG"; break;
    case 0x200: name = L"WM_HOOK_MOU_HITKEY_MSG"; break;
    case 0x400: name = L"WM_HOOK_MOU_KBMACRO_MSG"; break;
    default: return 0;
    }
    return platform::ui::RegisterWindowMessage(name);
}

int CDeviceHook::SetHook(int id, std::uint32_t mode, platform::ui::HWND window, bool keyboard, bool mouse) {
    platform::input::CaptureSource& source = platform::input::GetCaptureSource();
    HookState& state = State();
    if (state.keyboardOn) {
        source.StopKeys();
        // Cleared before the new start, so a failed StartKeys leaves the state saying that no
        // capture is on.
        state.keyboardOn = false;
    }
    if (keyboard) {
        if (!source.StartKeys(&Sink(), window)) {
            return 0;
        }
        state.keyboardOn = true;
    }
    if (mouse) {
        InstallHook(window, static_cast<int>(mode));
    }
    state.ownerId = id;
    state.window = window;
    state.mode = mode;
    return 1;
}

int CDeviceHook::Unhook() {
    HookState& state = State();
    int result = 0;
    if (state.keyboardOn) {
        platform::input::GetCaptureSource().StopKeys();
        state.keyboardOn = false;
        result = 1;
    }
    // Window and mode are not reset, so Window() and Mode() keep reporting the last values after
    // the capture has ended.
    UnInstallHook(state.window);
    return result;
}

bool CDeviceHook::KeyboardProc(std::uint32_t message, const platform::input::KeyHookRecord& record) {
    const HookState& state = State();
    const platform::ui::UINT registered = MessageForMode(state.mode);
    if (registered != 0) {
        // The receiver gets the address of a local copy, so anything it writes there does not
        // touch the source's record.
        platform::input::KeyHookRecord copy = record;
        platform::ui::SendMessage(state.window, registered, message, reinterpret_cast<platform::ui::LPARAM>(&copy));
    }
    // Does not depend on the mode: a mode without a message still swallows every key but the lock
    // keys.
    return !platform::input::IsPassThroughKey(static_cast<std::uint16_t>(record.vkCode));
}

bool CDeviceHook::IsKeyboardHookOn() { return State().keyboardOn; }
std::uint32_t CDeviceHook::Mode() { return State().mode; }
platform::ui::HWND CDeviceHook::Window() { return State().window; }
