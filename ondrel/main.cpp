// ondrel: the configurator of the device family.
#include "ondrel/shell/OndrelStartup.h"
#include "platform/ui/display/Display.h"

// The display libraries keep process-lifetime caches (fonts, the bus connection, type data)
// that the leak checker of the sanitizer build would report at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libgobject\n"
           "leak:libgtk\nleak:libgdk\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\n";
}

int main() {
    OndrelStartOptions options;
    options.openDisplay = [](std::string* message) { return platform::ui::InitDisplay(message); };
    options.environment.monitorRect = [](platform::ui::HWND hwnd) {
        return platform::ui::GetMonitorRectOf(hwnd);
    };
    options.environment.workArea = [](platform::ui::HWND hwnd) {
        return platform::ui::GetWorkAreaOf(hwnd);
    };
    options.environment.startCaptureThread = true;
    options.environment.buildPagesAfterFirstFrame = true;
    return OndrelMain(options);
}
