/*
 * Drives the main window: it unpacks the embedded image and filter files, runs updates on a worker
 * thread and collects an administrator's file choices. InitWindow writes the files to the temp
 * folder and then loads the filter from there, so the two steps must keep that order. A click on
 * Start hands copies of the inputs and a shared log to the worker, which reports back through
 * window messages. m_running bars a second run and makes OnClose put off closing until OnRunEnded
 * has joined the worker. The chosen paths stay in members for the caller to read after the dialog
 * ends.
 */
#include "tovelin/TovelinDlg.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/base/AtomicFile.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"
#include "platform/ui/CRichEditUI.h"
#include "platform/ui/FileDialogHost.h"
#include "platform/ui/MessageBoxHost.h"
#include "platform/ui/WindowApi.h"
#include "tovelin/AboutDlg.h"
#include "tovelin/AdminPassword.h"
#include "tovelin/DialogUnits.h"
#include "tovelin/EmbeddedResources.h"
#include "tovelin/TovelinTexts.h"

namespace tovelin {

using namespace platform::ui;

namespace {

// Shares a switch with the log's two messages, so its value must differ from theirs.
constexpr UINT kStartAndCloseMessage = WM_APP + 3;
// Added to the window height by GetSkinFile and used as the menu's fallback offset, so both follow
// one value.
constexpr int kCaptionHeightPx = 40;
constexpr int kDialogFontPoints = 9;
constexpr const wchar_t* kMessageBoxCaption = L"Tovelin";
constexpr const wchar_t* kCreateFileError = L"Create file error";

// The filter edits in file order: vendor id, product id, usage, usage page, MI flag.
constexpr const wchar_t* kFilterEdits[5] = {L"vid_edit", L"pid_edit", L"usage_edit",
                                            L"usagepage_edit", L"mi_edit"};

// Shown in administrator mode, in this order; the set button (1021) stays hidden.
constexpr const wchar_t* kAdminControls[] = {
    L"offer_label",      L"offer_path_edit",    L"offer_choose_btn", L"payload_label",
    L"payload_path_edit", L"payload_choose_btn", L"vid_label",        L"vid_edit",
    L"pid_label",        L"pid_edit",           L"usage_label",      L"usage_edit",
    L"usagepage_label",  L"usagepage_edit",     L"mi_label",         L"mi_edit"};

// Ties a resource to its file name and, through a member pointer, to the dialog field that
// receives the written path.
struct EmbeddedFile {
    const char* type;
    int id;
    const char* fileName;
    std::filesystem::path CTovelinDlg::*path;
};

std::u16string Utf16Path(const std::filesystem::path& path) {
    return platform::Utf16FromUtf8(path.string());
}

}  // namespace

CTovelinDlg::CTovelinDlg(TovelinDlgOptions options) : m_options(std::move(options)) {}

CTovelinDlg::~CTovelinDlg() {
    // A std::thread destroyed while still joinable ends the process, so an unfinished run has to
    // be joined here.
    if (m_worker.joinable()) {
        // The run posts and never waits on this thread, so the join ends once its write has;
        // only the waits after the write are cut short.
        m_runLog->CloseRequested().Set();
        m_worker.join();
    }
    // The IsWindow test skips a menu whose window is already gone.
    if (m_windowMenu && IsWindow(m_windowMenu->GetHWND())) {
        DestroyWindow(m_windowMenu->GetHWND());
    }
}

std::wstring CTovelinDlg::GetSkinFile() {
    const std::wstring layout =
        platform::WideFromUtf8(EmbeddedText(kLayoutResourceType, kMainDialogLayoutId));
    // The layout is converted with the base units of the 9 point dialog font, 7 x 15 pixels. A
    // missing layout resource arrives as empty text and stays empty.
    return ConvertDialogUnitLayout(layout, BaseUnitsForPointSize(kDialogFontPoints),
                                   kCaptionHeightPx);
}

void CTovelinDlg::InitWindow() {
    if (CRichEditUI* log = Log()) {
        log->SetReadOnly(true);
    }
    ExtractEmbeddedResources();
    LoadDeviceInfoFile();
    if (m_options.startAndClose) {
        // Posted, not called, so the start waits until the message is dispatched instead of
        // running inside the window's initialisation.
        PostMessage(kStartAndCloseMessage);
    }
}

CControlUI* CTovelinDlg::Control(const wchar_t* name) const {
    // The cast lets const methods use the lookup on the paint manager.
    return const_cast<CPaintManagerUI&>(m_pm).FindControl(name);
}

CRichEditUI* CTovelinDlg::Log() const {
    CControlUI* control = Control(L"log_edit");
    // Gives null both when the control is absent and when it is not a rich edit, so callers have
    // to test the result.
    return control ? static_cast<CRichEditUI*>(control->GetInterface(DUI_CTR_RICHEDIT)) : nullptr;
}

std::wstring CTovelinDlg::EditText(const wchar_t* name) const {
    CControlUI* control = Control(name);
    return control ? control->GetText() : std::wstring();
}

void CTovelinDlg::SetEditText(const wchar_t* name, std::wstring_view text) {
    if (CControlUI* control = Control(name)) {
        control->SetText(text);
    }
}

void CTovelinDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender) {
        const std::wstring name = msg.pSender->GetName();
        if (name == L"start_btn") {
            OnBnClickedStart();
        } else if (name == L"admin_btn") {
            OnBnClickedAdminConfig();
        } else if (name == L"offer_choose_btn") {
            OnBnClickedChooseOffer();
        } else if (name == L"payload_choose_btn") {
            OnBnClickedChoosePayload();
        } else if (name == L"set_btn") {
            OnBnClickedSet();
        } else if (name == L"window_menu_btn") {
            OpenWindowMenu();
        } else if (name == L"ok_btn") {
            Close(IDOK);
        } else if (name == L"cancel_btn") {
            Close(IDCANCEL);
        } else {
            // Clicks on names not listed here still reach the base class, as do the other
            // notifications below.
            WindowImplBase::Notify(msg);
        }
        return;
    }
    WindowImplBase::Notify(msg);
}

LRESULT CTovelinDlg::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    switch (msg) {
        case kLogLinesReadyMessage:
            OnLogLinesReady();
            return 0;
        case kRunEndedMessage:
            // The outcome travels in wParam; going through the signed intptr_t brings a negative
            // code such as -1 back unchanged.
            OnRunEnded(static_cast<int>(static_cast<intptr_t>(wParam)));
            return 0;
        case kStartAndCloseMessage:
            // The close is requested right after the start: with a run in progress OnClose holds
            // it until the run ends, and with no filter loaded the dialog closes straight away.
            OnBnClickedStart();
            Close(IDCANCEL);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                Close(IDCANCEL);  // as the dialog's Cancel; a run in progress puts it off
                return 0;
            }
            return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, bHandled);
        case WM_MENUCLICK: {
            auto* command = reinterpret_cast<MenuCmd*>(wParam);
            // The name is compared before the command is deleted, because the view points into
            // that object.
            const bool about = command && std::wstring_view(command->szName) == L"about_menu";
            CPaintManagerUI::DeletePtr(command);
            if (about) {
                // Sent as a system command so that the pop-up and the window's system menu share
                // OnSysCommand.
                SendMessage(WM_SYSCOMMAND, kAboutCommand, 0);
            }
            return 0;
        }
        default:
            return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, bHandled);
    }
}

// During a run the first request logs a notice and signals the worker to shorten its waits;
// repeated requests are swallowed. OnRunEnded carries out the close later.
LRESULT CTovelinDlg::OnClose(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (!m_running) {
        return WindowImplBase::OnClose(msg, wParam, lParam, bHandled);
    }
    if (!m_closePending) {
        m_closePending = true;
        AppendLogText(TovelinText("tovelin_close_after_run"), kLogBlack);
        m_runLog->CloseRequested().Set();
    }
    bHandled = TRUE;
    return 0;
}

LRESULT CTovelinDlg::OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing.
    if ((wParam & 0xFFF0) == kAboutCommand) {
        bHandled = TRUE;
        ShowAbout();
        return 0;
    }
    return WindowImplBase::OnSysCommand(msg, wParam, lParam, bHandled);
}

void CTovelinDlg::OpenWindowMenu() {
    CControlUI* button = Control(L"window_menu_btn");
    RECT rc;
    GetWindowRect(m_hWnd, &rc);
    POINT at{rc.left, rc.top + kCaptionHeightPx};
    if (button) {
        // The button's position is relative to the window, so the window's origin is added to get
        // screen coordinates just below the button.
        at = POINT{rc.left + button->GetPos().left, rc.top + button->GetPos().bottom};
    }
    // One item, as the window menu has in addition to the frame's own commands. The toolkit
    // draws menu texts in black, so the pop-up is light.
    static constexpr const wchar_t* kMenu =
        L"<Window size=\"200,32\"><Menu name=\"window_menu\" bkcolor=\"#FFE7E9EE\">"
        L"<MenuElement name=\"about_menu\" height=\"32\" text=\"关于 Tovelin(&amp;A)...\"/>"
        L"</Menu></Window>";
    // Held in a member because the menu stays open after this method returns.
    m_windowMenu = std::make_unique<CMenuWnd>();
    if (!m_windowMenu->Init(nullptr, kMenu, at, &m_pm)) {
        m_windowMenu.reset();
    }
}

void CTovelinDlg::ShowAbout() {
    CAboutDlg about;
    if (!about.Create(m_hWnd, L"关于 Tovelin", WS_POPUP, 0)) {
        return;
    }
    about.CenterWindow();
    about.ShowModal();
}

// Touches a control, so it belongs on the window's thread; lines from the worker arrive through
// OnLogLinesReady.
void CTovelinDlg::AppendLogText(std::wstring_view text, uint32_t colour) {
    CRichEditUI* log = Log();
    if (!log) {
        return;
    }
    log->AppendText(text, LogDisplayColour(colour));
    log->EndDown();
}

void CTovelinDlg::OnBnClickedStart() {
    // Besides barring a second run, this guards the assignment to m_worker below: OnRunEnded joins
    // the old thread before clearing the flag, and assigning over a joinable std::thread would end
    // the process.
    if (m_running) {
        return;
    }
    AppendLogText(L"准备升级\n", kLogBlack);
    if (!m_filter) {
        AppendLogText(TovelinText("tovelin_no_filter"), kLogRed);
        return;
    }
    UpdateRunInput input;
    input.offerPath = Utf16Path(m_tempOfferPath);
    input.payloadPath = Utf16Path(m_tempPayloadPath);
    input.filter = *m_filter;
    input.timing = m_options.timing;
    // A new log for every run, so a close request or lines left from the last one do not carry
    // over.
    m_runLog = std::make_shared<UpdateLog>(m_hWnd);
    m_running = true;
    m_closePending = false;
    // The lambda owns its copy of the input and a share of the log and captures no dialog pointer,
    // so the worker does not touch the dialog's members.
    m_worker = std::thread([log = m_runLog, input] {
        const int outcome = RunFirmwareUpdate(input, *log);
        log->PostRunEnded(outcome);
    });
}

void CTovelinDlg::OnLogLinesReady() {
    if (!m_runLog) {
        return;
    }
    // Takes whatever has gathered, so several lines may come with one message, and a message that
    // finds none adds nothing.
    for (const LogLine& line : m_runLog->TakeLines()) {
        AppendLogText(line.text, line.colour);
    }
}

void CTovelinDlg::OnRunEnded(int outcome) {
    if (!m_running) {
        return;
    }
    if (m_worker.joinable()) {
        m_worker.join();  // it has posted its last message and returns at once
    }
    // Fetches lines whose own message has not been handled yet, so they show before a pending
    // close.
    OnLogLinesReady();
    m_running = false;
    m_lastOutcome = outcome;
    // m_running is already false here; were it still set, OnClose would put the close off again
    // and nothing would resume it.
    if (m_closePending) {
        Close(IDCANCEL);
    }
}

// Writes the three embedded files one by one. A failure is logged and the loop goes on, so the
// remaining files are still written and the result is false.
bool CTovelinDlg::ExtractEmbeddedResources() {
    static constexpr EmbeddedFile kFiles[] = {
        {kOfferResourceType, kOfferResourceId, "ImgPacketFile.offer.bin",
         &CTovelinDlg::m_tempOfferPath},
        {kPayloadResourceType, kPayloadResourceId, "ImgPacketFile.payload.bin",
         &CTovelinDlg::m_tempPayloadPath},
        {kDeviceInfoResourceType, kDeviceInfoResourceId, "DeviceInfo.txt",
         &CTovelinDlg::m_tempFilterPath},
    };
    const std::filesystem::path folder = platform::PrivateTempFolder();
    bool all = true;
    for (const EmbeddedFile& file : kFiles) {
        const EmbeddedResource* resource = FindEmbeddedResource(file.type, file.id);
        if (!resource) {
            const char* text = "can't find the user define resource，please check code\n";
            std::fputs(text, stdout);
            AppendLogText(platform::WideFromUtf8(text), kLogRed);
            all = false;
            continue;
        }
        if (resource->bytes.empty()) {
            const char* text = "the resource user defined is error,please check resource\n";
            std::fputs(text, stdout);
            AppendLogText(platform::WideFromUtf8(text), kLogRed);
            all = false;
            continue;
        }
        // With no temp folder the path stays empty and the write counts as failed; the message
        // then names just the file.
        const std::filesystem::path path = folder.empty() ? std::filesystem::path() : folder / file.fileName;
        const std::string_view bytes(reinterpret_cast<const char*>(resource->bytes.data()),
                                     resource->bytes.size());
        if (path.empty() || !platform::WriteFileAtomically(path, bytes)) {
            std::wstring text = TovelinText("tovelin_temp_write_failed");
            const std::wstring shown =
                platform::WideFromPath(path.empty() ? std::filesystem::path(file.fileName) : path);
            // The path is put in by plain replacement, so a percent sign within it is not read as
            // a format.
            if (const size_t at = text.find(L"%s"); at != std::wstring::npos) {
                text.replace(at, 2, shown);
            }
            // The stored path is emptied next, which LoadDeviceInfoFile takes as having no file to
            // read.
            AppendLogText(text, kLogRed);
            (this->*file.path).clear();
            all = false;
            continue;
        }
        this->*file.path = path;
    }
    std::fflush(stdout);
    return all;
}

// Sets m_filter, without which OnBnClickedStart refuses to run, and fills the filter edits. An
// empty file opens but has no five lines, so it ends in the same message box as a missing one.
bool CTovelinDlg::LoadDeviceInfoFile() {
    std::string bytes;
    bool opened = false;
    if (!m_tempFilterPath.empty()) {
        std::ifstream in(m_tempFilterPath, std::ios::binary);
        if (in) {
            std::ostringstream content;
            content << in.rdbuf();
            bytes = content.str();
            opened = true;
        }
    }
    DeviceFilterLines lines;
    std::optional<DeviceFilterValues> values =
        opened ? ParseDeviceFilterFile(bytes, &lines) : std::nullopt;
    if (!values) {
        // A malformed file is refused as an unreadable one is: no filter, no run.
        m_filter.reset();
        MessageBox(m_hWnd, kCreateFileError, kMessageBoxCaption, MB_OK);
        return false;
    }
    for (size_t i = 0; i < 5; ++i) {
        // Shows the text as the file has it, so a hexadecimal entry stays hexadecimal.
        SetEditText(kFilterEdits[i], platform::WideFromUtf8(lines[i]));
    }
    m_filter = values;
    return true;
}

// Writes the five filter edits back to the temp file, whose path ChosenFiles later hands to the
// packaging tool. The texts are checked first, so an invalid entry brings a message and leaves the
// file untouched.
bool CTovelinDlg::SaveDeviceInfoFile() {
    for (size_t i = 0; i < 5; ++i) {
        m_filterTexts[i] = platform::Utf8FromWide(EditText(kFilterEdits[i]));
    }
    const std::optional<std::string> bytes = FormatDeviceFilterFile(m_filterTexts);
    if (!bytes) {
        MessageBox(m_hWnd, TovelinText("tovelin_filter_invalid"), kMessageBoxCaption, MB_OK);
        return false;
    }
    const std::filesystem::path folder = platform::PrivateTempFolder();
    m_tempFilterPath = folder.empty() ? std::filesystem::path() : folder / "DeviceInfo.txt";
    if (m_tempFilterPath.empty() || !platform::WriteFileAtomically(m_tempFilterPath, *bytes)) {
        MessageBox(m_hWnd, kCreateFileError, kMessageBoxCaption, MB_OK);
        return false;
    }
    // The filter of the next run stays the one loaded at start.
    return true;
}

void CTovelinDlg::OnBnClickedSet() {
    // The result can be dropped because SaveDeviceInfoFile shows its own message on failure.
    SaveDeviceInfoFile();
}

void CTovelinDlg::OnBnClickedAdminConfig() {
    // Loaded on each click, before the prompt: without a digest to compare with, the password
    // dialog is not opened.
    const std::optional<std::string> digest = LoadAdminDigest(m_options.adminDigest);
    if (!digest) {
        MessageBox(m_hWnd, TovelinText("tovelin_admin_unavailable"), kMessageBoxCaption, MB_OK);
        return;
    }
    CAdminPassword password(*digest);
    if (!password.Create(m_hWnd, L"请输入管理员密码", WS_POPUP, 0)) {
        return;
    }
    password.CenterWindow();
    // Any other way of leaving the password dialog keeps the controls as they are.
    if (password.ShowModal() == IDOK) {
        ShowAdminControls();
    }
}

void CTovelinDlg::ShowAdminControls() {
    for (const wchar_t* name : kAdminControls) {
        if (CControlUI* control = Control(name)) {
            control->SetVisible(true);
        }
    }
    m_adminMode = true;
}

// Cancelling keeps the current path. A file that is empty, unreadable or over the size limit
// clears it, so a refused choice does not leave the earlier one in place.
std::wstring CTovelinDlg::ChooseImageFile(const std::wstring& current) {
    FileDialogRequest request;
    request.owner = m_hWnd;
    request.filter = L"FIREWARE (*.bin)|*.bin|所有文件(*.*)|*.*||";
    request.defaultExtension = L"bin";
    request.initialName = current;
    const std::optional<std::wstring> chosen = GetFileDialogHost().Show(request);
    if (!chosen) {
        return current;
    }
    if (chosen->empty()) {
        return {};
    }
    // Despite its name the function returns the file's size in bytes, so 0 covers missing,
    // unreadable and empty files. A file of exactly the limit is accepted.
    const uint64_t size = ReadFileChecksum(platform::PathFromWide(*chosen));
    if (size == 0 || size > kLargestChosenFileBytes) {
        return {};
    }
    return *chosen;
}

void CTovelinDlg::OnBnClickedChooseOffer() {
    m_chosenOfferPath = ChooseImageFile(m_chosenOfferPath);
    SetEditText(L"offer_path_edit", m_chosenOfferPath);
}

void CTovelinDlg::OnBnClickedChoosePayload() {
    m_chosenPayloadPath = ChooseImageFile(m_chosenPayloadPath);
    SetEditText(L"payload_path_edit", m_chosenPayloadPath);
    // Saves the filter edits as they stand at this moment, and does so even when the file dialog
    // was cancelled.
    SaveDeviceInfoFile();
}

ChosenImageFiles CTovelinDlg::ChosenFiles() const {
    // The filter path is filled from the extraction at start, without an administrator; the two
    // image paths stay empty until files are chosen.
    return {m_chosenOfferPath, m_chosenPayloadPath, platform::WideFromPath(m_tempFilterPath)};
}

uint64_t ReadFileChecksum(const std::filesystem::path& path) {
    std::error_code error;
    // Directories and devices are turned away first, since opening one as a stream may succeed and
    // give a meaningless size.
    if (!std::filesystem::is_regular_file(path, error)) {
        return 0;
    }
    // Opening at the end makes tellg return the size without reading the content; its -1 on
    // failure becomes 0 below.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return 0;
    }
    const std::streamoff size = in.tellg();
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

}  // namespace tovelin
