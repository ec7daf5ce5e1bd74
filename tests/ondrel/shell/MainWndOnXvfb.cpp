#include "tests/ondrel/shell/MainWndOnXvfb.h"

// Fontconfig and GLib keep process-lifetime caches that the leak checker would report.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libgtk\nleak:libgdk\n"
           "leak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libX11\nleak:libdbus\n";
}

namespace shell_display_test {

platform::ui::test::XSession* MainWndOnXvfb::server_ = nullptr;
std::string MainWndOnXvfb::whyNot_;

}  // namespace shell_display_test
