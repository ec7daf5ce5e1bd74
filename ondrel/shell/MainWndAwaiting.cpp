// Members of the main window whose work lives with parts still being built: the keyboard and
// headset pages' light selections. Each writes one debug line and
// changes nothing. A part that lands its member deletes the body here (the linker reports a
// member defined twice).
#include "ondrel/shell/MainWnd.h"
#include "platform/base/DebugOutput.h"

using namespace platform::ui;

namespace {

void NotBuilt(const char* member) {
    platform::DebugOutput(std::string(member) + ": not built yet");
}

}  // namespace

void CMainWnd::OnLightSelectionEnd(TNotifyUI&) { NotBuilt("OnLightSelectionEnd"); }

