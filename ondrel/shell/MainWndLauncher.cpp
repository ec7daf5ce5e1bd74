// The firmware-update launcher of the main window: a mouse page reports its product and
// firmware version; the launch table decides, the user is asked once, and the update program
// starts in its folder (or the configurator ends when the user declines).

#include <cstdlib>

#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/shell/FirmwareLaunchTable.h"
#include "ondrel/shell/FirmwareLauncher.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/ShellMessageBox.h"

using namespace platform::ui;

namespace {

// The page that sent the check: the current device when it is a page of this product,
// else the first mouse page of this product; the message itself names only the product.
CTessaronUSBDevice* SendingPage(CMainWnd& window, int productId) {
    CTessaronUSBDevice* current = window.GetCurrentDevice();
    if (current && current->GetDeviceSlot().pid == productId) {
        return current;
    }
    for (CTessaronUSBDevice* page : window.MouseDevices()) {
        if (page && page->GetDeviceSlot().pid == productId) {
            return page;
        }
    }
    return current;
}

}  // namespace

void CMainWnd::OnFirmwareCheck(WPARAM productId, LPARAM version) {
    const int32_t product = static_cast<int32_t>(productId);
    const int32_t firmware = static_cast<int32_t>(version);
    CTessaronUSBDevice* page = SendingPage(*this, product);
    FirmwareLaunchFacts facts;
    facts.sensorSubId = [page] { return page ? page->Info().SensorSubId() : uint16_t{0}; };
    facts.isHighSpeedReceiver = [page] { return page && page->CommandChannel().QueryReceiverClass(); };
    const FirmwareLaunchChoice choice = ChooseFirmwareLaunch(
        product, firmware, ReadLanguageIndex(), CPaintManagerUI::GetInstancePath(), facts);

    FirmwareLaunchSteps steps;
    steps.showNoDeviceLink = [this] {
        if (CControlUI* panel = m_pm.FindControl(L"No_device_Link")) {
            panel->SetVisible(true);
        }
    };
    steps.askUser = [this] {
        return ShowMessageBox(m_hWnd, L"tips_text", L"message_text_30", GetDpi(), 1, kMsgConfirmCancel);
    };
    steps.exitProcess = [](int code) { std::exit(code); };
    steps.showProgramMissing = [this] {
        ShowMessageBox(m_hWnd, L"tips_text", L"update_program_missing_text", GetDpi(), 1,
                       kMsgConfirmOnly);
    };
    RunFirmwareLaunch(choice, steps);
}
