// The main window's sub-window openers (settings, about, colour of a DPI stage, skin chooser)
// and the update list the settings window shows. Each opener returns at once while its window
// is open, keeps the window's handle while its modal loop runs and clears it afterwards.

#include <cwchar>

#include "ondrel/device_io/CDeviceOptionUI.h"
#include "ondrel/device_io/DriverCatalogTable.h"
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/device_model/TessaronUSBDevice.h"
#include "ondrel/shell/CAboutWnd.h"
#include "ondrel/shell/CColorSelectWnd.h"
#include "ondrel/shell/CSetWnd.h"
#include "ondrel/shell/CSkinFrame.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/SubWindowOpeners.h"
#include "platform/ui/CContainerUI.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

constexpr DWORD kSubWindowStyle = 0x90000000;  // popup, visible
constexpr DWORD kSubWindowExStyle = 0x80;      // tool window
// RefreshUpdateList gives this class to a row whose device answers through the receiver.
constexpr int kClassThroughReceiver = 2;
// A row of this class can still show a version while its channel is closed, provided a receiver
// was seen before it.
constexpr int kClassWiredBehindReceiver = 3;

}  // namespace

// The window lives on this stack frame and ShowModal holds the frame until it closes. The stored
// handle is what stops a second opening during that loop, so it must be set before ShowModal and
// cleared after it.
void CMainWnd::OpenSettingsWindow(int centred) {
    if (m_hSettingsWnd) {
        return;
    }
    CSetWnd window;
    window.Create(m_hWnd, L"SetWnd", kSubWindowStyle, kSubWindowExStyle, 0, 0, 0, 500);
    window.SetDpi(GetDpi());
    // Read after SetDpi, so the side position is worked out from the size that call left.
    const SIZE size = window.GetWindowSize();
    RECT main{};
    GetWindowRect(m_hWnd, &main);
    m_hSettingsWnd = window.GetHWND();
    const POINT side = SettingsSidePosition(main, size.cx, m_pm.GetScale());
    window.SetOwner(m_hWnd, GetLanguageIndex());
    // The rows are rebuilt just before they are handed over, so the window shows the devices as
    // they are at opening.
    RefreshUpdateList();
    window.SetCatalogue(RowsForSettingsWindow(m_updateRows));
    if (centred) {
        window.CenterWindow();
    } else {
        // Placed while hidden, so the window is not seen jumping to its position. SWP_NOZORDER
        // makes the null second argument irrelevant.
        SetWindowPos(window.GetHWND(), nullptr, side.x, side.y, size.cx, size.cy,
                     SWP_HIDEWINDOW | SWP_NOZORDER);
    }
    window.ShowModal();
    m_hSettingsWnd = nullptr;
}

void CMainWnd::OpenAboutWindow() {
    if (m_hAboutWnd) {
        return;
    }
    CAboutWnd window;
    window.Create(m_hWnd, L"  ", kSubWindowStyle, kSubWindowExStyle, 0, 0, 800, 572);
    window.ShowVersion();
    m_hAboutWnd = window.GetHWND();
    window.CenterWindow();
    window.ShowModal();
    m_hAboutWnd = nullptr;
}

void CMainWnd::OpenSkinChooser() {
    // The chooser deletes itself when its window goes.
    new CSkinFrame(m_hWnd, m_pSkinBtn);
}

void CMainWnd::OpenColorWindow(int stage) {
    if (m_hColorWnd) {
        return;
    }
    // The page is fixed before the modal loop, so the colour goes to the page the window was
    // opened for even if another one is selected meanwhile.
    auto* mouse = dynamic_cast<CTessaronMouseDevice*>(GetCurrentDevice());
    if (!mouse) {
        m_hColorWnd = nullptr;
        return;
    }
    const uint32_t colour = mouse->GetDpiColor(stage);
    CColorSelectWnd window;
    window.Create(m_hWnd, L"PalletDialog", kSubWindowStyle, kSubWindowExStyle, 0, 0, 800, 572);
    window.SetDpi(GetDpi());
    m_hColorWnd = window.GetHWND();
    window.SetColour(colour);
    window.Enable7Color(false);
    window.CenterWindow();
    // Any result other than 1 drops the chosen colour.
    if (window.ShowModal() == 1) {
        const uint32_t chosen = window.GetColour();
        mouse->SetDpiColor(stage, chosen);
        // The list is read after the loop, not before it, so stage changes made while the window
        // was open are kept.
        std::vector<DpiStage> stages = mouse->GetDPIStages();
        SetStageColour(stages, stage, chosen);
        mouse->SetDPIStages(stages);
        mouse->SaveProfile();
        mouse->SendDeviceSettings(0, 0, 1, GetScreenWidth(), GetScreenHeight());
    }
    m_hColorWnd = nullptr;
}

// Copies the catalogue into the rows, then fills in versions from the devices in the device bar,
// and last corrects the first and the final row.
void CMainWnd::RefreshUpdateList() {
    const auto table = DriverCatalogTable();
    m_updateRows.reserve(table.size());
    while (m_updateRows.size() < table.size()) {
        m_updateRows.push_back(DriverCatalogEntry{0, 0, 0, {}, {}, {}, {}, {}});
    }
    // Copying classId again also undoes the receiver class an earlier run wrote. The version
    // number is not copied, as it comes from the devices below.
    for (std::size_t i = 0; i < table.size() && i < m_updateRows.size(); ++i) {
        DriverCatalogEntry& row = m_updateRows[i];
        row.family = table[i].family;
        row.classId = table[i].classId;
        row.brand = table[i].brand;
        row.chipKey = table[i].chipKey;
        row.modelKey = table[i].modelKey;
        row.displayName = table[i].displayName;
        row.version = table[i].version;
    }

    // A page of kind 4 shows the versions on its own labels; "V0%x" as the rows give them.
    auto* kind4 = dynamic_cast<CTessaronMouseDevice*>(GetCurrentDevice());
    if (kind4 && kind4->GetPageKind() != 4) {
        kind4 = nullptr;
    }
    auto versionText = [](int32_t version) {
        wchar_t text[16];
        // The number is printed in hexadecimal: 0x123 gives "V0123".
        swprintf(text, 16, L"V0%x", static_cast<unsigned>(version));
        return std::wstring(text);
    };
    // Carried from one bar item to the next: a linked receiver sets it, an open device without
    // such a link clears it, and a closed one leaves it alone.
    bool receiverSeen = false;
    auto* bar = static_cast<CContainerUI*>(
        m_pm.FindControl(L"device_select_layout")
            ? m_pm.FindControl(L"device_select_layout")->GetInterface(DUI_CTR_CONTAINER)
            : nullptr);
    // Row k belongs to bar item k, so the bar and the catalogue must keep the same order. Without
    // the bar the loop does not run.
    for (int k = 0; bar && k < bar->GetCount() && k < static_cast<int>(m_updateRows.size()); ++k) {
        DriverCatalogEntry& row = m_updateRows[k];
        auto* entry = dynamic_cast<CDeviceOptionUI*>(bar->GetItemAt(k));
        CTessaronUSBDevice* page = entry ? entry->GetDevice() : nullptr;
        if (!page) {
            row.versionNumber = 0;
            continue;
        }
        CHidCommandChannel& channel = page->CommandChannel();
        if (!channel.IsOpen()) {
            row.versionNumber = (row.classId == kClassWiredBehindReceiver && receiverSeen)
                                    ? channel.WiredEndpoint().Attributes().versionNumber
                                    : 0;
        } else if (channel.IsReceiverMode() && channel.QueryLinkState()) {
            // Set even when the entry is not shown; in that case the row itself is left untouched.
            receiverSeen = true;
            if (entry->IsShown()) {
                row.versionNumber = channel.ReceiverEndpoint().Attributes().versionNumber;
                row.classId = kClassThroughReceiver;
                if (kind4) {
                    kind4->SetReceiverVersionText(versionText(row.versionNumber));
                }
            }
        } else {
            // Also reached in receiver mode when the link query fails, and the wired endpoint then
            // supplies the version.
            receiverSeen = false;
            row.versionNumber = channel.WiredEndpoint().Attributes().versionNumber;
            if (kind4) {
                kind4->SetVersionText(versionText(row.versionNumber));
            }
        }
    }
    if (receiverSeen && !m_updateRows.empty()) {
        m_updateRows[0].classId = kClassThroughReceiver;
    }
    if (!m_updateRows.empty()) {
        // The final row shows the installed version, so this must follow the loop, which may have
        // written a device's number there.
        m_updateRows.back().versionNumber = ReadInstalledVersion();
    }
}
