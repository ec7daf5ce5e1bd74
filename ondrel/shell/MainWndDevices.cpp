// The main window's device lists and device bar, kept by its device manager.
#include "ondrel/device_io/CDeviceManager.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/shell/MainWnd.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// The lists are for work on the pages: a page left for after the first frame is built first.
std::vector<CTessaronUSBDevice*> WithPages(std::vector<CTessaronUSBDevice*> devices) {
    // The parameter is a copy of the list made for the caller, but its pointers lead to the
    // manager's devices, so a page built here stays built for later callers too.
    CDeviceManager::BuildPendingPages(devices);
    return devices;
}

}  // namespace

// Not a plain read: a call may build pages, so code that needs only values of the device objects
// goes through LightOutputDevices instead. Without a device manager the list is empty and callers
// can loop over it unchecked.
std::vector<CTessaronUSBDevice*> CMainWnd::MouseDevices() const {
    return m_deviceManager ? WithPages(m_deviceManager->Mice()) : std::vector<CTessaronUSBDevice*>{};
}

std::vector<CTessaronUSBDevice*> CMainWnd::MousePadDevices() const {
    return m_deviceManager ? WithPages(m_deviceManager->Pads()) : std::vector<CTessaronUSBDevice*>{};
}

std::vector<CTessaronUSBDevice*> CMainWnd::KeyboardDevices() const {
    return m_deviceManager ? WithPages(m_deviceManager->Keyboards())
                           : std::vector<CTessaronUSBDevice*>{};
}

std::vector<CTessaronUSBDevice*> CMainWnd::HeadsetDevices() const {
    return m_deviceManager ? WithPages(m_deviceManager->Headsets())
                           : std::vector<CTessaronUSBDevice*>{};
}

// Gathers mice, pads and keyboards in that order without building pages, since its callers only
// set plain states on the device objects. Headsets are left out, so light output and repaint
// states do not reach them this way. Without a manager the array holds three empty lists.
std::array<std::vector<CTessaronUSBDevice*>, 3> CMainWnd::LightOutputDevices() const {
    if (!m_deviceManager) {
        return {};
    }
    return {m_deviceManager->Mice(), m_deviceManager->Pads(), m_deviceManager->Keyboards()};
}

CTessaronUSBDevice* CMainWnd::GetCurrentDevice() {
    return m_deviceManager ? m_deviceManager->GetCurrentDevice() : nullptr;
}

// Both outputs are reset before the manager is asked, so a caller without one reads -1 and 0 next
// to the false result.
bool CMainWnd::FindFirstShownDevice(int& index, int& count) {
    index = -1;
    count = 0;
    return m_deviceManager && m_deviceManager->FindFirstShownDevice(index, count);
}

void CMainWnd::CloseSubWindows() {
    for (HWND window : {m_hSettingsWnd, m_hAboutWnd, m_hColorWnd, m_hMusicWnd}) {
        // A stored handle may outlive its window, so IsWindow is asked as well. The message is
        // sent rather than posted: each window has handled WM_CLOSE before this returns, which the
        // exit command needs because the process ends right after.
        if (window && IsWindow(window)) {
            platform::ui::SendMessage(window, WM_CLOSE, 0, 0);
        }
    }
}

void CMainWnd::OnDeviceArrived(int slot) {
    if (m_deviceManager) {
        m_deviceManager->OnDeviceArrived(slot);
        // Must follow the manager's call: the new device is reached through the manager's lists,
        // and only then can it take over the current light and repaint state.
        ApplyLightStateToNewDevices();
    }
}

void CMainWnd::OnDeviceRemoved(int slot) {
    if (m_deviceManager) {
        m_deviceManager->OnDeviceRemoved(slot);
    }
}

void CMainWnd::OnDeviceLinkChanged(int entry, int linked) {
    if (m_deviceManager) {
        m_deviceManager->OnDeviceLinkChanged(entry, linked);
    }
}

void CMainWnd::PollReceiver() {
    if (m_deviceManager) {
        m_deviceManager->OnReceiverPollTimer();
        ApplyLightStateToNewDevices();  // the poll attaches what answers behind a receiver
    }
}

void CMainWnd::ExportDeviceTable() {
    if (m_deviceManager) {
        m_deviceManager->ExportDeviceTable();
    }
}

void CMainWnd::SelectPreviousDevice() {
    if (m_deviceManager) {
        m_deviceManager->SelectPreviousDevice();
    }
}

void CMainWnd::SelectNextDevice() {
    if (m_deviceManager) {
        m_deviceManager->SelectNextDevice();
    }
}

void CMainWnd::ApplySelectedEntry() {
    if (m_deviceManager) {
        m_deviceManager->ApplySelectedEntry();
    }
}
