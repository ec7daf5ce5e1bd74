// Members of the main window whose work lives with parts still being built: the page settings
// of the mouse, keyboard and headset pages. Each writes one debug line and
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

void CMainWnd::RefreshDpiStagesFromSliders(int) { NotBuilt("RefreshDpiStagesFromSliders"); }
void CMainWnd::OnDpiEditKillFocus(int) { NotBuilt("OnDpiEditKillFocus"); }
void CMainWnd::OnPageOptionSelected(const std::wstring&, int) {}
void CMainWnd::OnPageCheckSelected(const std::wstring&) {}
bool CMainWnd::OnPageSliderChanged(const std::wstring&, int) { return false; }
void CMainWnd::OnPageSliderMoved(const std::wstring&, int) {}
void CMainWnd::OnPageItemSelected(const std::wstring&) {}
void CMainWnd::OnPageEditLeft(const std::wstring&) {}
void CMainWnd::OnLightSelectionEnd(TNotifyUI&) { NotBuilt("OnLightSelectionEnd"); }
void CMainWnd::RefreshKeyTextsAfterLanguage() {}

