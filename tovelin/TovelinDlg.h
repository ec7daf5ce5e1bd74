#pragma once
// The updater's main dialog: the Start button, the coloured read-only log, the administrator
// button and the controls it reveals (filter edits, image file choosers). At start it writes
// the embedded files to the private temporary folder and loads the device filter file; a Start
// click runs one update on a worker thread (FirmwareUpdateRun) that reaches the dialog only
// through posted messages.
//
// Closing while a run is under way never cuts the write short: the close is put off, the run's
// waits after the write end early, and the window closes when the run has ended. The dialog's
// destructor joins the run in the same way, and the run never waits on the UI thread, so
// neither can deadlock.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/CMenuWnd.h"
#include "platform/ui/WindowImplBase.h"
#include "tovelin/AdminDigest.h"
#include "tovelin/DeviceFilterFile.h"
#include "tovelin/FirmwareUpdateRun.h"
#include "tovelin/UpdateLog.h"

namespace platform::ui {
class CRichEditUI;
}

namespace tovelin {

struct TovelinDlgOptions {
    AdminDigestSource adminDigest = DefaultAdminDigestSource();
    RunTiming timing;
    // Test hook: click Start as soon as the dialog is up and ask to close at once, so the
    // window closes when the run has ended.
    bool startAndClose = false;
};

// What the packaging tool gets when the administrator chose files (empty texts: nothing).
struct ChosenImageFiles {
    std::wstring offerPath;
    std::wstring payloadPath;
    std::wstring filterPath;  // the temporary filter file, once written
};

class CTovelinDlg : public platform::ui::WindowImplBase {
public:
    // The about command of the window menu.
    static constexpr platform::ui::WPARAM kAboutCommand = 0x0010;
    static constexpr size_t kLargestChosenFileBytes = 1048575;

    explicit CTovelinDlg(TovelinDlgOptions options = {});
    ~CTovelinDlg() override;

    void InitWindow() override;
    void Notify(platform::ui::TNotifyUI& msg) override;
    platform::ui::LRESULT HandleCustomMessage(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                              platform::ui::LPARAM lParam,
                                              platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT OnClose(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                  platform::ui::LPARAM lParam, platform::ui::BOOL& bHandled) override;
    platform::ui::LRESULT OnSysCommand(platform::ui::UINT msg, platform::ui::WPARAM wParam,
                                       platform::ui::LPARAM lParam,
                                       platform::ui::BOOL& bHandled) override;

    void OnBnClickedStart();
    void OnBnClickedAdminConfig();
    void OnBnClickedChooseOffer();
    void OnBnClickedChoosePayload();
    void OnBnClickedSet();

    // Appends to the log in a LogColour and keeps its end in view. UI thread.
    void AppendLogText(std::wstring_view text, uint32_t colour);

    bool ExtractEmbeddedResources();
    bool LoadDeviceInfoFile();
    bool SaveDeviceInfoFile();
    void ShowAdminControls();

    bool IsRunning() const { return m_running; }
    bool IsAdminMode() const { return m_adminMode; }
    // The outcome of the last run that ended (FirmwareUpdateRun), or nullopt before one has.
    std::optional<int> LastRunOutcome() const { return m_lastOutcome; }
    const std::optional<DeviceFilterValues>& FilterValues() const { return m_filter; }
    const std::filesystem::path& TempOfferPath() const { return m_tempOfferPath; }
    const std::filesystem::path& TempPayloadPath() const { return m_tempPayloadPath; }
    const std::filesystem::path& TempFilterPath() const { return m_tempFilterPath; }
    ChosenImageFiles ChosenFiles() const;
    platform::ui::CRichEditUI* Log() const;

protected:
    std::wstring GetWindowClassName() const override { return L"TovelinDlg"; }
    std::wstring GetSkinFile() override;

private:
    platform::ui::CControlUI* Control(const wchar_t* name) const;
    std::wstring EditText(const wchar_t* name) const;
    void SetEditText(const wchar_t* name, std::wstring_view text);
    void OnLogLinesReady();
    void OnRunEnded(int outcome);
    void OpenWindowMenu();
    void ShowAbout();
    // The chosen file, when it exists with a size the packaging tool takes.
    std::wstring ChooseImageFile(const std::wstring& current);

    TovelinDlgOptions m_options;
    std::filesystem::path m_tempOfferPath;
    std::filesystem::path m_tempPayloadPath;
    std::filesystem::path m_tempFilterPath;
    std::wstring m_chosenOfferPath;
    std::wstring m_chosenPayloadPath;
    DeviceFilterLines m_filterTexts;
    std::optional<DeviceFilterValues> m_filter;

    bool m_running = false;
    bool m_closePending = false;
    bool m_adminMode = false;
    std::optional<int> m_lastOutcome;
    std::shared_ptr<UpdateLog> m_runLog;
    std::thread m_worker;
    std::unique_ptr<platform::ui::CMenuWnd> m_windowMenu;
};

// Size of a file in bytes, 0 when it cannot be opened.
uint64_t ReadFileChecksum(const std::filesystem::path& path);

}  // namespace tovelin
