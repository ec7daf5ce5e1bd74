/*
 * Holds the numbers the system assigns to the program's named window messages and answers lookups
 * on them. The numbers start at 0 and are filled in two steps: the instance message first, so that
 * a second start can already broadcast it, then the others in RegisterProcessMessages. Hook names
 * and hook numbers are parallel arrays, both indexed by HookMessage.
 */
#include "ondrel/shell/RegisteredMessages.h"

#include "ondrel/shell/ShellMessages.h"
#include "platform/ui/WindowApi.h"

using platform::ui::UINT;

UINT WM_APP_INSTANCE_MSG = 0;
UINT WM_UPDATE_NOTIFY_MSG = 0;
UINT WM_UPDATE_PROGRESS_MSG = 0;
UINT WM_LIGHT_CONTROL_ANNOUNCE_MSG = 0;
UINT WM_LIGHT_CONTROL_SET_MSG = 0;
UINT WM_EXPORT_DEVICE_TABLE_MSG = 0;
UINT WM_AUDIO_RECORD_CMD_MSG = 0;

namespace {

// The order must match HookMessage, whose values count from 0 while the notes beside them count
// from 1: Game_Start is noted as 21 and sits at index 20. A name left out would still compile,
// shifting the later ones and leaving a null pointer at the end.
constexpr const wchar_t* kHookNames[kHookMessageCount] = {
    L"WM_HOOK_KEY_SINGLEKEY_MSG",
    L"WM_HOOK_KEY_HITKEY_MSG",
    L"WM_HOOK_KEY_KBMACRO_MSG",
    L"WM_HOOK_KEY_MSMACRO_MSG",
    L"WM_HOOK_KEY_KBMACROSINGLE_MSG",
    L"WM_HOOK_KEY_KBMACROPREVIOUS_MSG",
    L"WM_HOOK_KEY_KBMACROLATER_MSG",
    L"WM_HOOK_MOU_SINGLEKEY_MSG",
    L"WM_HOOK_MOU_HITKEY_MSG",
    L"WM_HOOK_MOU_KBMACRO_MSG",
    L"WM_HOOK_MOU_MSMACRO_MSG",
    L"WM_HOOK_KEY_MSMACROSINGLE_MSG",
    L"WM_HOOK_KEY_MSMACROPREVIOUS_MSG",
    L"WM_HOOK_KEY_MSMACROLATER_MSG",
    L"UWM_MOUSERBUTTONDOWN_USER_MSG",
    L"UWM_MOUSELBUTTONUP_USER_MSG",
    L"UWM_MOUSELBUTTONDOWN_USER_MSG",
    L"UWM_MOUSERBUTTONUP_USER_MSG",
    L"UWM_MOUSERBUTTONDOWN_USER_MSG",
    L"UWM_MOUSEMOVE_USER_MSG",
    L"Game_Start",
    L"Game_End",
    L"Game_Kill",
    L"Game_Death",
};

UINT g_hookIds[kHookMessageCount] = {};

}  // namespace

const wchar_t* HookMessageName(int entry) {
    return entry >= 0 && entry < kHookMessageCount ? kHookNames[entry] : L"";
}

// Gives 0 both for an entry out of range and for one that has no number yet.
UINT HookMessageId(int entry) {
    return entry >= 0 && entry < kHookMessageCount ? g_hookIds[entry] : 0;
}

UINT RegisterAppInstanceMessage() {
    WM_APP_INSTANCE_MSG = platform::ui::RegisterWindowMessage(kApplicationName);
    return WM_APP_INSTANCE_MSG;
}

void RegisterProcessMessages() {
    using platform::ui::RegisterWindowMessage;
    WM_UPDATE_NOTIFY_MSG = RegisterWindowMessage(L"{1234567890}");
    WM_UPDATE_PROGRESS_MSG = RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
    WM_LIGHT_CONTROL_ANNOUNCE_MSG = RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF16}");
    WM_LIGHT_CONTROL_SET_MSG = RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF17}");
    WM_EXPORT_DEVICE_TABLE_MSG = RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF18}");
    // EBE19, not EBF19: the companion registers this exact name.
    WM_AUDIO_RECORD_CMD_MSG = RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBE19}");
    // Equal names get equal numbers, so indexes 14 and 18 hold the same one. A failed registration
    // leaves 0.
    for (int entry = 0; entry < kHookMessageCount; ++entry) {
        g_hookIds[entry] = RegisterWindowMessage(kHookNames[entry]);
    }
}

bool IsGameEventMessage(UINT msg) {
    // Entries without a number hold 0, which is also WM_NULL; without this test a WM_NULL would
    // pass as a game event.
    if (msg == 0) {
        return false;
    }
    for (int entry = kGameStart; entry <= kGameDeath; ++entry) {
        if (g_hookIds[entry] == msg) {
            return true;
        }
    }
    return false;
}
