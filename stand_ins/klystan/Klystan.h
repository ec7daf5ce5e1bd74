#pragma once
// Stand-in for the outside mouse-hook library. While a hook is requested for a window, every
// mouse-button event of the capture source is sent to that window as the registered message of
// the hook mode, with the button message as wParam and, as lParam, the address of a mouse hook
// record (point at its start, mouseData at byte offset 20) that is valid during the call.
// Results are always 1 and not read by the caller.

#include "platform/ui/UiTypes.h"

extern "C" {
int InstallHook(platform::ui::HWND window, int mode);
int UnInstallHook(platform::ui::HWND window);
}

namespace klystan {
// The registered message a mode's mouse events arrive as; 0 for a mode that sends nothing.
platform::ui::UINT MessageForMode(int mode);
// Whether a hook is requested for the window (for tests).
bool IsInstalled(platform::ui::HWND window);
}  // namespace klystan
