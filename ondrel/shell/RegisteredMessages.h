#pragma once
// The registered (named) messages of the program. Registration gives the same number in every
// process of this user, so the numbers are registered once per process, before the first
// window, and only read afterwards (any thread). A number of 0 stands for no message: nothing
// compares equal to it, it is never sent and never added to the filter.

#include <array>

#include "platform/ui/UiTypes.h"

// The process-wide messages.
extern platform::ui::UINT WM_APP_INSTANCE_MSG;
extern platform::ui::UINT WM_UPDATE_NOTIFY_MSG;
extern platform::ui::UINT WM_UPDATE_PROGRESS_MSG;
extern platform::ui::UINT WM_LIGHT_CONTROL_ANNOUNCE_MSG;
extern platform::ui::UINT WM_LIGHT_CONTROL_SET_MSG;
extern platform::ui::UINT WM_EXPORT_DEVICE_TABLE_MSG;
extern platform::ui::UINT WM_AUDIO_RECORD_CMD_MSG;

// The shared hook list, in its order (entry 19 repeats the name of entry 15).
enum HookMessage : int {
    kHookKeySingleKey,         // 1 "WM_HOOK_KEY_SINGLEKEY_MSG"
    kHookKeyHitKey,            // 2
    kHookKeyKbMacro,           // 3
    kHookKeyMsMacro,           // 4
    kHookKeyKbMacroSingle,     // 5
    kHookKeyKbMacroPrevious,   // 6
    kHookKeyKbMacroLater,      // 7
    kHookMouSingleKey,         // 8
    kHookMouHitKey,            // 9
    kHookMouKbMacro,           // 10
    kHookMouMsMacro,           // 11
    kHookKeyMsMacroSingle,     // 12
    kHookKeyMsMacroPrevious,   // 13
    kHookKeyMsMacroLater,      // 14
    kMouseRButtonDown,         // 15
    kMouseLButtonUp,           // 16
    kMouseLButtonDown,         // 17
    kMouseRButtonUp,           // 18
    kMouseRButtonDownAgain,    // 19 (the name of 15 again)
    kMouseMove,                // 20
    kGameStart,                // 21 "Game_Start"
    kGameEnd,                  // 22
    kGameKill,                 // 23
    kGameDeath,                // 24
    kHookMessageCount
};
// Entries 1 to 20 pass the main window's message filter; the game events do not.
constexpr int kFilteredHookMessageCount = 20;

const wchar_t* HookMessageName(int entry);
platform::ui::UINT HookMessageId(int entry);

// The application-name message (before the single-instance test).
platform::ui::UINT RegisterAppInstanceMessage();
// The six messages named by brace-enclosed identifiers, in their order, and the hook list.
void RegisterProcessMessages();
// True when msg is one of the four game-event messages.
bool IsGameEventMessage(platform::ui::UINT msg);
