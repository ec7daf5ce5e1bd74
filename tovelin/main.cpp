// tovelin: updates the firmware of one mouse model through libselvrin.so.
#include "platform/ui/display/Display.h"
#include "tovelin/TovelinApp.h"

// The display libraries keep process-lifetime caches (fonts, the bus connection, type data)
// that the leak checker of the sanitizer build would report at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libgobject\n"
           "leak:libgtk\nleak:libgdk\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\n";
}

int main() {
    tovelin::CTovelinApp app([](std::string* message) { return platform::ui::InitDisplay(message); });
    return app.InitInstance();
}
