/*
 * Runs the settings window from opening to close. InitWindow finds the controls; OnWindowInit then
 * fills the language list, settles the date shown when updates are done and turns the catalogue
 * into rows of the update list, so owner, language index and catalogue have to be set before the
 * window is created. Clicks move rows between numbered states, and those states decide whether
 * WM_CLOSE may go through. A language choice goes straight to the owner as a message. StopWorkers
 * empties the worker slots when the window closes and again in the destructor.
 */
#include "ondrel/shell/CSetWnd.h"

#include <climits>
#include <memory>

#include "ondrel/device_model/TextConversions.h"
#include "ondrel/shell/ShellFolders.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/SettingsStore.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CDialogBuilder.h"
#include "platform/ui/CListLabelElementUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/CTabLayoutUI.h"
#include "platform/ui/UiText.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

// Width and height are unscaled and pass through ScaleValue in SizeWindow, while the row height is
// handed to SetFixedHeight as it stands.
constexpr int kWindowWidth = 630;
constexpr int kWindowHeight = 500;
constexpr int kRowHeight = 40;
constexpr int kWorkerStopBoundMs = 100;
// RegisterWindowMessage gives the same number to whoever registers this same string, so a sender
// of progress messages has to use exactly this text.
constexpr wchar_t kUpdateProgressName[] = L"{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";

// The outcome of the last failed update step, shared by every settings window of the process:
// -1 until a step failed.
int g_updateFailure = -1;

// Month and day are not padded, so the seventh of March 2024 gives "2024-3-7". This text is both
// shown and stored.
std::wstring FormatDate(const platform::LocalTime& t) {
    return std::to_wstring(t.year) + L"-" + std::to_wstring(t.month) + L"-" + std::to_wstring(t.day);
}

}  // namespace

int ReadInstalledVersion() {
    std::wstring text;
    platform::SettingsStore store;
    if (store.ReadString(kUninstallKey, L"DisplayVersion", text) != platform::SettingsResult::Success) {
        return 0;
    }
    // The value is read into a buffer of 520 bytes: at most 259 characters and the end.
    if (text.size() > 259) {
        text.resize(259);
    }
    // The dots have to go before the digits are read, because the loop below ends at the first
    // character that is not a digit: "2.0b3" becomes "20b3" and gives 20.
    std::unique_ptr<char[]> ansi = WideToAnsi(text.c_str());
    RemoveChar(ansi.get(), '.');
    // Decimal digits from the start; a number too large for an int is no version.
    long long value = 0;
    for (const char* p = ansi.get(); *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Testing after each digit keeps the value below ten times INT_MAX plus ten, so the long
        // long itself cannot overflow however long the text is.
        if (value > INT_MAX) {
            return 0;
        }
    }
    return static_cast<int>(value);
}

CSetWnd::CSetWnd() {
    // The entries name no control, so OnSelectChanged and OnItemSelect check the sender's name
    // themselves.
    AddMessageMap({
        {DUI_MSGTYPE_WINDOWINIT, L"", [this](TNotifyUI& msg) { OnWindowInit(msg); }},
        {DUI_MSGTYPE_SELECTCHANGED, L"", [this](TNotifyUI& msg) { OnSelectChanged(msg); }},
        {DUI_MSGTYPE_ITEMSELECT, L"", [this](TNotifyUI& msg) { OnItemSelect(msg); }},
    });
    // A failed registration gives 0, which HandleCustomMessage tests for before it compares
    // message numbers.
    updateProgressMessage_ = RegisterWindowMessage(kUpdateProgressName);
}

CSetWnd::~CSetWnd() {
    // Covers a window object that is destroyed without having gone through one of the closing
    // paths.
    StopWorkers();
}

// The index preselects an entry in FillLanguageList; a negative one, like the initial -1, leaves
// the selection alone.
void CSetWnd::SetOwner(HWND owner, int languageIndex) {
    owner_ = owner;
    languageIndex_ = languageIndex;
}

void CSetWnd::SetDpi(int dpi) {
    frame_.SetDpi(m_pm, dpi, "SET_WND DPI SET ERROR");
}

SIZE CSetWnd::GetWindowSize() const {
    RECT rc;
    if (!m_hWnd || !GetWindowRect(m_hWnd, &rc)) {
        return SIZE{0, 0};
    }
    return SIZE{rc.Width(), rc.Height()};
}

void CSetWnd::SetCatalogue(const std::vector<DriverCatalogEntry>& catalogue) {
    // Rows are built from this copy in OnWindowInit, so a catalogue set after that adds no rows.
    catalogue_ = catalogue;
}

std::wstring CSetWnd::GetDefaultDataFolder() const {
    return ShellDefaultDataFolder();
}

std::wstring CSetWnd::GetUserDataFolder() const {
    return ShellUserDataFolder();
}

void CSetWnd::SizeWindow() {
    // SWP_NOMOVE makes the two zero coordinates irrelevant: the window keeps its place and only
    // its size changes.
    SetWindowPos(m_hWnd, nullptr, 0, 0, m_pm.ScaleValue(kWindowWidth), m_pm.ScaleValue(kWindowHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSetWnd::InitWindow() {
    frame_.FindTitleBar(m_pm, true);
    // The list and combo pointers stay null when the layout lacks the control, and the methods
    // that use them test for that.
    CControlUI* list = m_pm.FindControl(L"device_update_list_info");
    updateList_ = list ? static_cast<CListUI*>(list->GetInterface(DUI_CTR_LIST)) : nullptr;
    CControlUI* combo = m_pm.FindControl(L"Language_combox_info");
    languageCombo_ = combo ? static_cast<CComboUI*>(combo->GetInterface(DUI_CTR_COMBO)) : nullptr;
    SizeWindow();
}

// AddUpdateRow passes this window to the builder as its callback, which is how the row tag in the
// layout becomes a CUpdateInfoListItemUI. Null means the class is not one of ours.
CControlUI* CSetWnd::CreateControl(const wchar_t* pstrClass) {
    if (IEquals(pstrClass, L"UpdateInfoListItem") || IEquals(pstrClass, L"CUpdateInfoListItemUI")) {
        return new CUpdateInfoListItemUI;
    }
    return nullptr;
}

void CSetWnd::FillLanguageList() {
    if (!languageCombo_) {
        return;
    }
    const Json::Value document = json_.ReadJsonFile(GetDefaultDataFolder() + kLanguageFile);
    // Each level is tested with isObject before it is indexed, because Json::Value accepts a
    // string key only on an object or null. A missing or malformed file thus leaves the list
    // without entries from it.
    const Json::Value& languages = document.isObject() ? document["Language"] : Json::Value::nullSingleton();
    if (languages.isArray()) {
        for (const Json::Value& item : languages) {
            const Json::Value& text = item.isObject() ? item["Language_text"] : Json::Value::nullSingleton();
            auto* element = new CListLabelElementUI;
            element->SetResourceText(true);
            // An entry without a usable text still gets a row. The row's position is the language
            // index sent to the owner, so skipping one would shift all those after it.
            element->SetText(Utf8ToUi(text.isString() ? text.asString() : std::string()));
            if (!languageCombo_->Add(element)) {
                // A refused element has not passed to the combo, so it is still ours to free.
                delete element;
            }
        }
    }
    if (languageIndex_ >= 0 && languageIndex_ < languageCombo_->GetCount()) {
        languageCombo_->SelectItem(languageIndex_, true, false);
    }
}

void CSetWnd::OnWindowInit(TNotifyUI&) {
    FillLanguageList();
    for (auto& worker : workers_) {
        worker = std::make_unique<platform::WorkerThread>("settings worker");
    }

    // The first opening records today's date; later openings keep showing it.
    const std::wstring timeFile = GetUserDataFolder() + kUpdateTimeFile;
    const Json::Value document = json_.ReadJsonFile(timeFile);
    const Json::Value& last = document.isObject() ? document["updatelasttime"] : Json::Value::nullSingleton();
    const Json::Value& value = last.isObject() ? last["value"] : Json::Value::nullSingleton();
    if (value.isString()) {
        lastUpdateDate_ = Utf8ToUi(value.asString());
    } else {
        // Reached when the file, one of its levels or the string value is missing. The document
        // then written holds nothing but this date.
        lastUpdateDate_ = FormatDate(platform::GetClock().GetLocalTime());
        Json::Value fresh(Json::objectValue);
        fresh["updatelasttime"]["value"] = WideToUtf8(lastUpdateDate_);
        json_.WriteJsonFile(timeFile, fresh);
    }

    for (const DriverCatalogEntry& entry : catalogue_) {
        UpdateRowInfo row;
        row.name = IEquals(entry.chipKey, L"ALL") ? L"AP" : entry.displayName;
        if (entry.family != 0) {
            wchar_t text[16];
            // The number is shown as at least four hexadecimal digits: 291 gives "V0123". Even
            // eight digits with the V and the end take 10 of the 16 places.
            swprintf(text, 16, L"V%04x", static_cast<unsigned>(entry.versionNumber));
            row.oldRevision = text;
        } else {
            row.oldRevision = entry.version;
        }
        // State 7 is also where a finished update leaves its row, and it does not hold the window
        // open.
        row.state = 7;
        AddUpdateRow(row);
    }
}

// Builds one row from the layout, fills it and adds it to the list. On false nothing was recorded
// and the built control has been freed; on true the list holds the control and rowRecords_ a copy
// of the data.
bool CSetWnd::AddUpdateRow(UpdateRowInfo row) {
    CDialogBuilder builder;
    CControlUI* built = builder.Create(kRowLayout, {}, this, &m_pm);
    auto* item = built ? static_cast<CUpdateInfoListItemUI*>(
                             dynamic_cast<CUpdateInfoListItemUI*>(built))
                       : nullptr;
    // The built control belongs to no list yet, so it is freed here, also when the layout's root
    // is of another class. Deleting null does nothing.
    if (!item || !updateList_) {
        delete built;
        return false;
    }
    item->SetFixedHeight(kRowHeight);
    item->SetName(row.name);
    item->SetNewRevision(row.newRevision);
    item->SetOldRevision(row.oldRevision);
    item->SetState(row.state);
    item->SetUserData(row.userData);
    // The check box stays locked until OnUpdateProgress unlocks the rows that are still open.
    item->SetCheckEnabled(false);
    if (!updateList_->Add(item)) {
        delete item;
        return false;
    }
    std::wstring folder = platform::WideFromPath(platform::PrivateTempFolder()) + L"\\UpdateData\\";
    platform::EnsureFolder(platform::PathFromWide(folder));
    // The path goes into the record only, since the control was filled before. A row named "AP"
    // gets "AP.exe" in the UpdateData folder.
    row.executablePath = folder + row.name + L".exe";
    rowRecords_.push_back(row);
    rowCount_ = updateList_->GetCount();
    return true;
}

// Null without a list or for an item of another class, so callers have to test the result.
CUpdateInfoListItemUI* CSetWnd::RowAt(int index) const {
    return updateList_ ? dynamic_cast<CUpdateInfoListItemUI*>(updateList_->GetItemAt(index)) : nullptr;
}

void CSetWnd::StopWorkers() {
    for (auto& worker : workers_) {
        // Cleared slots are skipped, which lets the close button, SC_CLOSE, WM_CLOSE and the
        // destructor all call this in turn.
        if (!worker) {
            continue;
        }
        worker->RequestStop();
        if (worker->IsRunning()) {
            // The bound applies to each running worker separately, so the waits of the three slots
            // can add up.
            if (worker->Stop(kWorkerStopBoundMs)) {
                platform::DebugOutput("所有对象处于激发状态\n");
            } else {
                platform::DebugOutput("所有对象处于非激发状态，超时\n");
            }
        }
        worker.reset();
    }
}

void CSetWnd::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    CControlUI* sender = msg.pSender;
    if ((sender == frame_.closeButton && sender) || (sender == frame_.laterButton && sender)) {
        StopWorkers();
        Close(0);
        return;
    }
    // The title bar gets the click first; only what it does not take is told apart by name below.
    if (frame_.HandleTitleBarClick(*this, sender, false)) {
        return;
    }
    const std::wstring name = sender->GetName();
    if (name == L"set_in_update_wnd_btn") {
        if (CControlUI* hint = m_pm.FindControl(L"update_tishi_layout")) {
            hint->SetVisible(false);
        }
        SizeWindow();
    } else if (name == L"update_fw_and_ap") {
        if (CControlUI* tab = m_pm.FindControl(L"get_update_tab_layout")) {
            // Page 1 stays in front until "update_OK_btn" switches back to page 0.
            if (auto* layout = static_cast<CTabLayoutUI*>(tab->GetInterface(DUI_CTR_TABLAYOUT))) {
                layout->SelectItem(1);
            }
        }
    } else if (name == L"update_OK_btn") {
        for (int i = 0; updateList_ && i < updateList_->GetCount(); ++i) {
            CUpdateInfoListItemUI* row = RowAt(i);
            // Only rows in state 1 or 2 can be started. With a checked row in state 1, an
            // unchecked one in state 2 and one in state 7, the first goes to 3, the second has its
            // check box locked and the third is left alone.
            if (!row || (row->GetState() != 1 && row->GetState() != 2)) {
                continue;
            }
            if (row->IsChecked()) {
                // State 3 counts as busy, so from here on WM_CLOSE is refused until the row leaves
                // it.
                row->SetState(3);
            } else {
                row->SetCheckEnabled(false);
            }
        }
        if (CControlUI* start = m_pm.FindControl(L"update_fw_and_ap")) {
            start->SetEnabled(false);
        }
        if (CControlUI* tab = m_pm.FindControl(L"get_update_tab_layout")) {
            if (auto* layout = static_cast<CTabLayoutUI*>(tab->GetInterface(DUI_CTR_TABLAYOUT))) {
                layout->SelectItem(0);
            }
        }
    }
}

void CSetWnd::OnSelectChanged(TNotifyUI& msg) {
    if (!msg.pSender || msg.pSender->GetName() != L"check_name_select") {
        return;
    }
    // The start button follows the whole list, not just the row that changed: one checked row is
    // enough to show and enable it.
    bool anyChecked = false;
    for (int i = 0; updateList_ && i < updateList_->GetCount(); ++i) {
        CUpdateInfoListItemUI* row = RowAt(i);
        if (row && row->IsChecked()) {
            anyChecked = true;
            break;
        }
    }
    if (CControlUI* start = m_pm.FindControl(L"update_fw_and_ap")) {
        start->SetEnabled(anyChecked);
        start->SetVisible(anyChecked);
    }
}

void CSetWnd::OnItemSelect(TNotifyUI& msg) {
    if (!msg.pSender || !IEquals(msg.pSender->GetName(), L"Language_combox_info") || !languageCombo_) {
        return;
    }
    const int index = languageCombo_->GetCurSel();
    if (owner_) {
        // Stored before the send, which returns only after the owner has handled the message, so
        // GetLanguageIndex already gives the new index during that handling.
        languageIndex_ = index;
        ::platform::ui::SendMessage(owner_, WM_LANGUAGE_CHANGED_MSG, static_cast<WPARAM>(index), 0);
    }
}

void CSetWnd::SetUpdateStatus(int status) {
    updateStatus_ = status;
    CControlUI* ring = m_pm.FindControl(L"update_status_ring");
    CControlUI* image = m_pm.FindControl(L"update_status_image");
    CControlUI* text = m_pm.FindControl(L"Update_Status_text");
    // Indexed by status 0 to 3; status 4 has its own branch because its text is put together with
    // the date.
    static const wchar_t* const kTexts[] = {L"GetUpdateInfoText", L"HaveUpdateInfoText",
                                            L"NoUpdateInfoText", L"ISUpdateINGText"};
    if (ring) {
        ring->SetVisible(status == 0);
    }
    if (image) {
        image->SetVisible(status != 0);
    }
    if (!text) {
        return;
    }
    if (status >= 0 && status <= 3) {
        text->SetResourceText(true);
        text->SetText(kTexts[status]);
    } else if (status == 4) {
        text->SetResourceText(true);
        text->SetText(L"UpdateOkText");
        // Read back while the resource flag is still on, to get the wording and not its key. The
        // flag then goes off, because the wording joined with the date is no key.
        const std::wstring done = text->GetText();
        text->SetResourceText(false);
        text->SetText(done + L" " + lastUpdateDate_);
        if (owner_) {
            ::platform::ui::SendMessage(owner_, WM_UPDATE_FINISHED_MSG, 0, 0);
        }
    }
}

void CSetWnd::OnUpdateProgress(WPARAM wParam, LPARAM lParam) {
    CUpdateInfoListItemUI* row = currentRow_;
    if (!row) {
        return;
    }
    switch (wParam) {
    case 1: {
        // The new revision has to be copied before the next line empties it.
        row->SetOldRevision(row->GetNewRevision());
        row->SetNewRevision(L"");
        // Set before the loops below, which pass over rows in state 7 and so over this one.
        row->SetState(7);
        row->SetChecked(false);
        g_updateFailure = 0;
        bool allDone = true;
        for (int i = 0; updateList_ && i < updateList_->GetCount(); ++i) {
            CUpdateInfoListItemUI* other = RowAt(i);
            if (!other || other->GetState() == 7) {
                continue;
            }
            // Another checked row is still to be done, so the run goes on and neither check boxes
            // nor status change yet.
            if (other->IsChecked()) {
                return;
            }
            allDone = false;
        }
        for (int i = 0; updateList_ && i < updateList_->GetCount(); ++i) {
            if (CUpdateInfoListItemUI* other = RowAt(i); other && other->GetState() != 7) {
                other->SetCheckEnabled(true);
            }
        }
        // With all rows in state 7 the status becomes 4. A single unchecked row still in state 2
        // makes it 1 and can be ticked again.
        SetUpdateStatus(allDone ? 4 : 1);
        break;
    }
    case 2:
        if (g_updateFailure != 0 && g_updateFailure != 1) {
            row->SetState(8);
        }
        break;
    case 3:
        g_updateFailure = -1;
        row->SetState(8);
        break;
    case 4:
        row->SetProgress(static_cast<int>(lParam));
        break;
    default:
        break;
    }
}

LRESULT CSetWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (wParam == SC_CLOSE) {
        StopWorkers();
    }
    return frame_.HandleSysCommand(*this, wParam, lParam, bHandled);
}

LRESULT CSetWnd::HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    bHandled = FALSE;
    if (updateProgressMessage_ != 0 && msg == updateProgressMessage_) {
        OnUpdateProgress(wParam, lParam);
        SendMessage(WM_CLOSE, 0, 0);
    } else if (msg == WM_CLOSE) {
        // A row that is busy (states 0, 3, 4, 5, 6) keeps the window open.
        for (int i = 0; updateList_ && i < updateList_->GetCount(); ++i) {
            CUpdateInfoListItemUI* row = RowAt(i);
            // An item that is not an update row counts as state 7 and so cannot block closing.
            const int state = row ? row->GetState() : 7;
            if (state != 1 && state != 2 && state != 7 && state != 8) {
                // Marking the message as handled keeps the default WM_CLOSE processing from
                // destroying the window.
                bHandled = TRUE;
                return 0;
            }
        }
        StopWorkers();
    } else if (msg == WM_DPICHANGED) {
        frame_.OnDpiChanged(m_hWnd, m_pm, wParam, lParam);
    } else if (msg == WM_LANGUAGE_CHANGED_MSG) {
        // The finished text was stored as plain wording with the date, so it has to be put
        // together again to appear in the new language.
        if (updateStatus_ == 4) {
            SetUpdateStatus(4);
        }
        SubWindowFrame::RepaintForLanguage(m_hWnd, m_pm);
    }
    return 0;
}
