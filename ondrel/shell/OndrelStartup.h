#pragma once
// The configurator's start and end: private fonts, the single-instance hand-over, the display,
// the skin and control classes, the registered messages, the main window and its loop; then the
// same in reverse. Everything runs on the calling thread, which becomes the UI thread.

#include <functional>
#include <string>

#include "ondrel/shell/MainWnd.h"

struct OndrelStartOptions {
    // Opens the real display; false with the reason when there is none. Null: headless.
    std::function<bool(std::string* message)> openDisplay;
    MainWndEnvironment environment;
    // Called with the window once it is created (tests drive it from here); may be null.
    std::function<void(CMainWnd&)> windowCreated;
};

// The process's exit code: 0 after a normal run and after handing over to a running copy;
// 1 when there is no display or the skin is missing (the reason goes to stderr).
int OndrelMain(const OndrelStartOptions& options);

// The shell's control classes, registered with the control factory by name.
void SetUpUiResources();
