#pragma once
// The application name and the private message numbers of the main window. Device pages' own
// messages are in ondrel/device_model/DeviceMessages.h, the capture thread's in
// ondrel/device_io/DeviceCaptureThread.h; registered (named) messages in RegisteredMessages.h.

#include <string_view>

#include "platform/ui/UiTypes.h"

// One name for the window title, the single-instance lock, the registered instance message,
// the settings key, the user-data folder and the tray tip.
inline constexpr const wchar_t* kApplicationName = L"BRENVO Gaming Mouse Driver";
// The settings key (the registry's HKEY_CURRENT_USER path) of the program's values.
inline constexpr const wchar_t* kApplicationKey = L"SOFTWARE\\BRENVO Gaming Mouse Driver";
// The program's uninstall entry, whose "DisplayVersion" is the installed version.
inline constexpr const wchar_t* kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BRENVO Gaming Mouse Driver";
static_assert(std::wstring_view(kUninstallKey).ends_with(kApplicationName) &&
              std::wstring_view(kApplicationKey).ends_with(kApplicationName));

// wParam: the icon id; lParam: the mouse message (WM_LBUTTONUP, WM_RBUTTONUP).
constexpr platform::ui::UINT WM_TRAYICON_MSG = platform::ui::WM_USER + 1;
// wParam: 1 installs the key-capture hook, 0 removes it.
constexpr platform::ui::UINT WM_KEYHOOK_MSG = platform::ui::WM_USER + 30;
// wParam: the toolkit's MenuCmd record (freed by the receiver).
constexpr platform::ui::UINT WM_MENUCLICK_MSG = platform::ui::WM_USER + 121;
constexpr platform::ui::UINT WM_UI_DPI_MSG = platform::ui::WM_USER + 200;
constexpr platform::ui::UINT WM_SHOW_SETTING_PROGRESS_MSG = 3072;
// wParam: the language index chosen in the settings window.
constexpr platform::ui::UINT WM_LANGUAGE_CHANGED_MSG = 3089;
constexpr platform::ui::UINT WM_OPEN_SETTINGS_MSG = 3093;
constexpr platform::ui::UINT WM_UPDATE_FINISHED_MSG = 3094;

// The main window's own timers (window timers, apart from the controls' timers).
constexpr platform::ui::UINT_PTR kTimerFirstDpi = 1011;
constexpr platform::ui::UINT_PTR kTimerTrayMenu = 1032;
constexpr platform::ui::UINT_PTR kTimerSelectProfile = 1055;
constexpr platform::ui::UINT_PTR kTimerRestoreGameLight = 1066;
constexpr platform::ui::UINT_PTR kTimerReceiverPoll = 1068;
constexpr platform::ui::UINT_PTR kTimerSendSettings = 1069;
// Builds, one per tick, the device pages left for after the window's first frame.
constexpr platform::ui::UINT_PTR kTimerBuildPages = 1070;

// WM_COPYDATA kinds from the audio-capture companion and their buffers.
constexpr platform::ui::UINT kCopyDataSpectrum = 1;
constexpr platform::ui::UINT kCopyDataLevels = 2;
constexpr int kAudioSpectrumCount = 500;  // 2000 bytes
constexpr int kAudioLevelCount = 6;       // 24 bytes
