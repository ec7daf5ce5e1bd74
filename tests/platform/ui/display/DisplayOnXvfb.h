#pragma once
// The real display of this test process on a private X server: started on first use and kept
// for the process (InitDisplay can run once per process), so that toolkit windows are real GTK
// windows that tests drive with xdotool.

#include <functional>
#include <string>

#include "ForeignXWindow.h"
#include "XSession.h"

namespace platform::ui::test {

inline constexpr int kDisplayWaitMs = 30000;  // a loaded machine may be slow; never slept

// The server with this process's display open on it; null (with the reason) when Xvfb or
// xdotool is missing or the display cannot be opened.
XSession* DisplayOnXvfb(std::string* whyNot);

// Handles our messages and GTK's events until condition holds (true) or the bound passes.
bool PumpUntil(XSession& server, const std::function<bool()>& condition,
               int timeoutMs = kDisplayWaitMs);

// Moves the pointer to the middle of the other client's window and waits until it is there
// (not with xdotool's --sync, which waits out its own time-out when no move is needed).
bool PointAt(XSession& server, ForeignXWindow& window);
// Types a key (an xdotool key name) or clicks there; true when the next press that window gets
// is that key or button: whatever was typed or clicked before it never reached the window.
bool KeyReachesNext(XSession& server, ForeignXWindow& window, const std::string& key);
bool ClickReachesNext(XSession& server, ForeignXWindow& window, int button);

}  // namespace platform::ui::test
