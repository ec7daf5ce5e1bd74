// Members of the main window whose work lives with parts still being built: the page settings
// of the mouse, keyboard and headset pages, the profile, macro and key commands, the
// sub-windows, and the firmware launcher. Each writes one debug line and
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

void CMainWnd::HandleCommandClick(TNotifyUI&) {}
void CMainWnd::OnMacroMenuCommand(const std::wstring&) { NotBuilt("OnMacroMenuCommand"); }
void CMainWnd::SelectProfile() { NotBuilt("SelectProfile"); }
void CMainWnd::RenameProfile() { NotBuilt("RenameProfile"); }
void CMainWnd::SelectDeviceKey(int) { NotBuilt("SelectDeviceKey"); }
void CMainWnd::OnHookSingleKey(WPARAM, LPARAM) { NotBuilt("OnHookSingleKey"); }
void CMainWnd::OnHookKbMacro(WPARAM, LPARAM) { NotBuilt("OnHookKbMacro"); }
void CMainWnd::OnHookKbMacroLater(WPARAM, LPARAM) { NotBuilt("OnHookKbMacroLater"); }
void CMainWnd::OnHookKbMacroPrevious(WPARAM, LPARAM) { NotBuilt("OnHookKbMacroPrevious"); }
void CMainWnd::OnHookKbMacroSingle(WPARAM, LPARAM) { NotBuilt("OnHookKbMacroSingle"); }
void CMainWnd::OnHookMsMacro(WPARAM, LPARAM) { NotBuilt("OnHookMsMacro"); }
void CMainWnd::OnHookMsMacroLater(WPARAM, LPARAM) { NotBuilt("OnHookMsMacroLater"); }
void CMainWnd::OnHookMsMacroPrevious(WPARAM, LPARAM) { NotBuilt("OnHookMsMacroPrevious"); }
void CMainWnd::OnHookMsMacroSingle(WPARAM, LPARAM) { NotBuilt("OnHookMsMacroSingle"); }
void CMainWnd::OpenSettingsWindow(int) { NotBuilt("OpenSettingsWindow"); }
void CMainWnd::OpenAboutWindow() { NotBuilt("OpenAboutWindow"); }
void CMainWnd::OpenColorWindow(int) { NotBuilt("OpenColorWindow"); }
void CMainWnd::OpenSkinChooser() { NotBuilt("OpenSkinChooser"); }
void CMainWnd::RefreshUpdateList() {}
void CMainWnd::OnFirmwareCheck(WPARAM, LPARAM) { NotBuilt("OnFirmwareCheck"); }
