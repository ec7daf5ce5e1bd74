// The main window headless: its start, size and DPI, languages, and the dispatch of its
// messages and timers.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/base/SettingsStore.h"
#include "platform/ui/CLabelUI.h"
#include "tests/ondrel/shell/ShellFixture.h"

namespace shell_test {
namespace {

RECT WindowRect(CMainWnd& window) {
    RECT rc;
    GetWindowRect(window.GetHWND(), &rc);
    return rc;
}

// Every control of the tree in resource-text mode, with its id.
void CollectResourceTexts(CControlUI* control, std::vector<std::pair<CControlUI*, std::wstring>>& out) {
    if (!control) {
        return;
    }
    if (control->IsResourceText() && control->IsVisible()) {
        control->SetResourceText(false);
        std::wstring id = control->GetText();
        control->SetResourceText(true);
        if (!id.empty()) {
            out.emplace_back(control, id);
        }
    }
    if (auto* container = static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            CollectResourceTexts(container->GetItemAt(i), out);
        }
    }
}

TEST_F(ShellFixture, CreatedAt800x572ThenHiddenUntilTheFirstListingAsksForIt) {
    CMainWnd& window = OpenMainWindow();
    // Created centred at 800 x 572; the initialisation hides it and starts the DPI timer.
    const RECT created = WindowRect(window);
    EXPECT_EQ(created.Width(), 800);
    EXPECT_EQ(created.Height(), 572);
    EXPECT_EQ(created.left, (1920 - 800) / 2);
    EXPECT_EQ(created.top, (1080 - 572) / 2);
    EXPECT_FALSE(IsWindowVisible(window.GetHWND()));
    EXPECT_EQ(window.GetScreenWidth(), 1920);
    EXPECT_EQ(window.TrayIcon().GetTooltipText(), L"BRENVO Gaming Mouse Driver");

    // The capture thread's first pass posts the instance message: shown and raised.
    PostMessage(window.GetHWND(), WM_APP_INSTANCE_MSG, 0, 0);
    driver_.Pump();
    EXPECT_TRUE(IsWindowVisible(window.GetHWND()));
    // No device shown: the notice is up.
    EXPECT_TRUE(Find(L"No_device_Link")->IsVisible());
}

TEST_F(ShellFixture, FirstDpiAdjustmentSizesTheWindowByTheMonitor) {
    struct Case {
        RECT monitor;
        int dpi;
        int width;
        int height;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 144, 1500, 960},
        {{0, 0, 1366, 768}, 96, 1000, 640},
        {{0, 0, 1500, 1200}, 96, 1000, 640},  // wider than 1500 is needed, not as wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor.Width());
        MainWndEnvironment environment;
        environment.monitorRect = [rc = c.monitor](HWND) { return rc; };
        CMainWnd& window = OpenMainWindow(environment);
        PostMessage(window.GetHWND(), WM_APP_INSTANCE_MSG, 0, 0);
        driver_.Pump();
        driver_.Advance(100);  // timer 1011
        EXPECT_EQ(window.GetDpi(), c.dpi);
        EXPECT_EQ(window.GetPaintManager().GetDPI(), c.dpi);
        const RECT rc = WindowRect(window);
        EXPECT_EQ(rc.Width(), c.width);
        EXPECT_EQ(rc.Height(), c.height);
        EXPECT_TRUE(IsWindowVisible(window.GetHWND()));
        // The layout follows: the caption bar is 40 px at 96 DPI.
        EXPECT_EQ(Find(L"caption")->GetHeight(), 40 * c.dpi / 96);
        window_.reset();
        CPaintManagerUI::SetAllDPI(96);
    }
}

TEST_F(ShellFixture, LanguageChangeRelabelsEveryVisibleText) {
    CMainWnd& window = OpenMainWindow();
    PostMessage(window.GetHWND(), WM_APP_INSTANCE_MSG, 0, 0);
    driver_.Pump();
    EXPECT_EQ(window.GetLanguageIndex(), 0);  // no stored choice: the list's first, Chinese
    std::vector<std::pair<CControlUI*, std::wstring>> texts;
    CollectResourceTexts(Manager().GetRoot(), texts);
    ASSERT_GT(texts.size(), 3u);

    auto expectLanguage = [&](const wchar_t* file) {
        for (const auto& [control, id] : texts) {
            EXPECT_EQ(control->GetText(), CResourceManager::GetInstance().GetText(id)) << file;
            EXPECT_NE(control->GetText(), id) << "no text for " << std::string(id.begin(), id.end());
        }
    };
    expectLanguage(L"lan_cn.xml");
    const std::wstring chineseTitle = Find(L"main_title")->GetText();

    Send(WM_LANGUAGE_CHANGED_MSG, 1);
    EXPECT_EQ(window.GetLanguageIndex(), 1);
    expectLanguage(L"lan_en.xml");
    EXPECT_EQ(Find(L"main_title")->GetText(), L"BRENVO Gaming Mouse Driver");
    EXPECT_NE(Find(L"main_title")->GetText(), chineseTitle);

    // An index past the list falls back to the first language.
    Send(WM_LANGUAGE_CHANGED_MSG, 57);
    EXPECT_EQ(window.GetLanguageIndex(), 0);
    EXPECT_EQ(Find(L"main_title")->GetText(), chineseTitle);
}

TEST_F(ShellFixture, LanguageChoiceIsKeptOnlyUnderTheInstalledKeyAndReadBack) {
    platform::SettingsStore store;
    {
        CMainWnd& window = OpenMainWindow();
        Send(WM_LANGUAGE_CHANGED_MSG, 1);
        uint32_t id = 0;
        EXPECT_NE(store.ReadDword(kApplicationKey, L"LANGUAGE", id), platform::SettingsResult::Success);
        EXPECT_EQ(window.ReadLanguageIndex(), 0);
    }
    ASSERT_EQ(store.CreateKey(kApplicationKey), platform::SettingsResult::Success);
    struct Case {
        uint32_t stored;
        int index;
    };
    // 1033 English, 2052 Chinese; an id the list does not name gives the first entry.
    for (const Case& c : {Case{1033, 1}, Case{2052, 0}, Case{520, 0}, Case{0xFFFFFFFF, 0}}) {
        ASSERT_EQ(store.WriteDword(kApplicationKey, L"LANGUAGE", c.stored), platform::SettingsResult::Success);
        CMainWnd& window = OpenMainWindow();
        EXPECT_EQ(window.GetLanguageIndex(), c.index) << c.stored;
    }
    // A change is written as the language's id.
    Send(WM_LANGUAGE_CHANGED_MSG, 1);
    uint32_t id = 0;
    ASSERT_EQ(store.ReadDword(kApplicationKey, L"LANGUAGE", id), platform::SettingsResult::Success);
    EXPECT_EQ(id, 1033u);
}

TEST_F(ShellFixture, ALanguageIdNoIntegerOfTheStoreCanHoldNamesNoLanguage) {
    namespace fs = std::filesystem;
    // The program's default data with a language list of its own beside the staged files.
    const fs::path defaults = folder_.Path() / "program" / "DefaultData";
    const fs::path staged = fs::read_symlink(defaults);
    fs::remove(defaults);
    fs::create_directory(defaults);
    for (const auto& entry : fs::directory_iterator(staged)) {
        if (entry.path().filename() != "Language.config") {
            fs::create_symlink(entry.path(), defaults / entry.path().filename());
        }
    }
    platform::SettingsStore store;
    ASSERT_EQ(store.CreateKey(kApplicationKey), platform::SettingsResult::Success);
    // The first entry's id as written in the file; the second entry is English, 1033.
    for (const char* id : {"9223372036854775808", "1e19", "18446744073709551615", "-1", "4294967296",
                           "2052.5", "\"2052\"", "null"}) {
        SCOPED_TRACE(id);
        std::ofstream(defaults / "Language.config", std::ios::trunc)
            << R"({"Language": [{"Language_ID": )" << id
            << R"(, "Language_file": "lan_cn.xml", "Language_name": "Chinese"},)"
            << R"({"Language_ID": 1033, "Language_file": "lan_en.xml", "Language_name": "English"}]})";
        ASSERT_EQ(store.WriteDword(kApplicationKey, L"LANGUAGE", 1033), platform::SettingsResult::Success);
        CMainWnd& window = OpenMainWindow();
        EXPECT_EQ(window.GetLanguageIndex(), 1);
        // Choosing the first language applies it but keeps no id for it.
        Send(WM_LANGUAGE_CHANGED_MSG, 0);
        EXPECT_EQ(window.GetLanguageIndex(), 0);
        uint32_t stored = 0;
        ASSERT_EQ(store.ReadDword(kApplicationKey, L"LANGUAGE", stored), platform::SettingsResult::Success);
        EXPECT_EQ(stored, 1033u);
    }
}

TEST_F(ShellFixture, CopyDataIsCutToItsBufferAndAnEmptyBlockIgnored) {
    CMainWnd& window = OpenMainWindow();
    struct Case {
        uintptr_t kind;
        size_t bytes;
        size_t spectrumTaken;
        size_t levelsTaken;
    };
    const Case cases[] = {
        {1, 0, 0, 0},
        {1, 8, 8, 0},
        {1, 3000, 2000, 0},
        {2, 100, 0, 24},
        {2, 4, 0, 4},
        {3, 64, 0, 0},
    };
    uint8_t fill = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto spectrumBefore = window.AudioSpectrum();
        const auto levelsBefore = window.AudioLevels();
        ++fill;
        std::vector<uint8_t> block(c.bytes, fill);
        COPYDATASTRUCT data;
        data.dwData = c.kind;
        data.cbData = static_cast<DWORD>(block.size());
        data.lpData = block.empty() ? nullptr : block.data();
        Send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        const auto* spectrum = reinterpret_cast<const uint8_t*>(window.AudioSpectrum().data());
        const auto* spectrumOld = reinterpret_cast<const uint8_t*>(spectrumBefore.data());
        for (size_t i = 0; i < 2000; ++i) {
            ASSERT_EQ(spectrum[i], i < c.spectrumTaken ? fill : spectrumOld[i]) << i;
        }
        const auto* levels = reinterpret_cast<const uint8_t*>(window.AudioLevels().data());
        const auto* levelsOld = reinterpret_cast<const uint8_t*>(levelsBefore.data());
        for (size_t i = 0; i < 24; ++i) {
            ASSERT_EQ(levels[i], i < c.levelsTaken ? fill : levelsOld[i]) << i;
        }
    }
}

TEST_F(ShellFixture, SuspendStopsTheDispatchUntilResumeButNotTheOrderlyStop) {
    CMainWnd& window = OpenMainWindow();
    ProbePage& page = ShowMousePage();
    page.SetLightOutput(true);

    Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
    EXPECT_EQ(g_awake, 0);
    EXPECT_FALSE(page.IsLightOutputOn());  // the lights are let go while asleep

    // Asleep: copy-data, game events and timers go unhandled.
    int32_t frame[2] = {7, 7};
    COPYDATASTRUCT data{1, sizeof(frame), frame};
    Send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(window.AudioSpectrum()[0], 0);
    LightInfo before = page.GetLightSettings();
    Send(HookMessageId(kGameStart), 0, 9);
    EXPECT_EQ(page.GetLightSettings().mode, before.mode);
    // The one-shot DPI timer is not taken while asleep: it fires again and again.
    driver_.Advance(100);
    driver_.Advance(100);
    EXPECT_EQ(WindowRect(window).Width(), 800);

    Send(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
    EXPECT_EQ(g_awake, 1);
    EXPECT_TRUE(page.IsLightOutputOn());  // back to the light control flag
    driver_.Advance(100);
    EXPECT_EQ(WindowRect(window).Width(), 1500);  // handled once, after resume
    driver_.Advance(300);
    EXPECT_EQ(WindowRect(window).Width(), 1500);

    // The updater's stop still works while asleep: hidden, threads stopped, loop told to end.
    Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
    PostMessage(window.GetHWND(), WM_APP_INSTANCE_MSG, 0, 0);
    driver_.Pump();
    Send(WM_UPDATE_PROGRESS_MSG, 4);
    EXPECT_FALSE(IsWindowVisible(window.GetHWND()));
    EXPECT_TRUE(IsWindow(window.GetHWND()));  // hidden, not destroyed
    EXPECT_TRUE(MessageQueue::Instance().IsQuitPending());
}

TEST_F(ShellFixture, UpdateProgressOtherThanStopGoesToAnOpenSettingsWindowOnly) {
    CMainWnd& window = OpenMainWindow();
    // No settings window: nothing happens, nothing ends.
    Send(WM_UPDATE_PROGRESS_MSG, 3, 50);
    EXPECT_FALSE(MessageQueue::Instance().IsQuitPending());
    EXPECT_TRUE(IsWindow(window.GetHWND()));

    // With the settings window open, the progress reaches it: with no row busy it closes.
    bool sent = false;
    bool closedByTest = false;
    MessageQueue::Instance().SetIdleHandler([&]() {
        HWND settings = FindWindowLocal(L"SetWnd", nullptr);
        if (!settings || !IsWindowVisible(settings)) {
            return false;
        }
        if (!sent) {
            sent = true;
            Send(WM_UPDATE_PROGRESS_MSG, 3, 50);
        } else {
            closedByTest = true;  // the progress never arrived
            PostMessage(settings, WM_CLOSE, 0, 0);
        }
        return true;
    });
    window.OpenSettingsWindow(1);
    MessageQueue::Instance().SetIdleHandler(nullptr);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(closedByTest);
    EXPECT_EQ(window.m_hSettingsWnd, nullptr);
    EXPECT_FALSE(MessageQueue::Instance().IsQuitPending());
    EXPECT_TRUE(IsWindow(window.GetHWND()));
}

TEST_F(ShellFixture, GameEventSwitchesTheLightAndTheTimerRestoresThePreviousMode) {
    OpenMainWindow();
    ProbePage& page = ShowMousePage();
    LightInfo info = page.GetLightSettings();
    info.mode = 3;
    info.previousMode = 0;
    page.SetLightSettings(info);
    page.CommandChannel().SetLightSync(1);

    Send(HookMessageId(kGameKill), 0, 6);
    EXPECT_EQ(page.GetLightSettings().mode, 6);
    EXPECT_EQ(page.GetLightSettings().previousMode, 1);  // event 0 repairs a previous mode of 0
    EXPECT_EQ(page.CommandChannel().IsLightSync(), 0);
    EXPECT_EQ(page.calls, (std::vector<std::string>{"save", "apply", "send"}));

    // A new event within 5 s starts the 5 s again.
    clock_.Advance(4000);
    Send(HookMessageId(kGameDeath), 1, 7);
    driver_.Advance(4999);
    EXPECT_EQ(page.GetLightSettings().mode, 7);
    driver_.Advance(1);
    EXPECT_EQ(page.GetLightSettings().mode, 1);

    // An event value other than 0 to 2 only arms the restore.
    page.calls.clear();
    info = page.GetLightSettings();
    info.mode = 4;
    info.previousMode = 2;
    page.SetLightSettings(info);
    Send(HookMessageId(kGameStart), 5, 9);
    EXPECT_TRUE(page.calls.empty());
    driver_.Advance(5000);
    EXPECT_EQ(page.GetLightSettings().mode, 2);
}

TEST_F(ShellFixture, LightControlSetMessageTakesOnlyItsTwoForms) {
    CMainWnd& window = OpenMainWindow();
    ProbePage& page = ShowMousePage();
    page.SetLightOutput(true);
    Send(WM_LIGHT_CONTROL_SET_MSG, 1, 0);
    EXPECT_EQ(window.GetLightControlFlag(), 0);
    EXPECT_FALSE(page.IsLightOutputOn());
    EXPECT_EQ(Find(L"control_light_status")->GetText(), L"不控制灯光");
    Send(WM_LIGHT_CONTROL_SET_MSG, 2, 1);  // wParam other than 1: ignored
    EXPECT_EQ(window.GetLightControlFlag(), 0);
    Send(WM_LIGHT_CONTROL_SET_MSG, 1, 7);  // unknown lParam: flag kept, pages told again
    EXPECT_EQ(window.GetLightControlFlag(), 0);
    Send(WM_LIGHT_CONTROL_SET_MSG, 1, 1);
    EXPECT_EQ(window.GetLightControlFlag(), 1);
    EXPECT_TRUE(page.IsLightOutputOn());
    EXPECT_EQ(Find(L"control_light_status")->GetText(), L"控制灯光");
}

TEST_F(ShellFixture, ActivationAndHoverTellThePagesWhetherTheWindowIsInUse) {
    CMainWnd& window = OpenMainWindow();
    ProbePage& page = ShowMousePage();
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(page.GetPanelRepaint());
    Send(WM_MOUSELEAVE);  // active: leaving does not matter
    EXPECT_TRUE(page.GetPanelRepaint());
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(page.GetPanelRepaint());
    Send(WM_MOUSEHOVER);
    EXPECT_TRUE(page.GetPanelRepaint());
    EXPECT_EQ(window.GetActiveOrHoveredFlag(), 1);
    Send(WM_MOUSELEAVE);
    EXPECT_FALSE(page.GetPanelRepaint());
}

TEST_F(ShellFixture, TrayLeftClickTogglesTheWindowAndTellsThePagesToPause) {
    CMainWnd& window = OpenMainWindow();
    ProbePage& page = ShowMousePage();
    PostMessage(window.GetHWND(), WM_APP_INSTANCE_MSG, 0, 0);
    driver_.Pump();
    ASSERT_TRUE(IsWindowVisible(window.GetHWND()));
    ASSERT_TRUE(window.TrayIcon().SimulateMouse(WM_LBUTTONUP));
    driver_.Pump();
    EXPECT_FALSE(IsWindowVisible(window.GetHWND()));
    EXPECT_EQ(page.GetPowerValue(), 1);
    ASSERT_TRUE(window.TrayIcon().SimulateMouse(WM_LBUTTONUP));
    driver_.Pump();
    EXPECT_TRUE(IsWindowVisible(window.GetHWND()));
    EXPECT_EQ(page.GetPowerValue(), 0);
}

// As the program starts: the device objects are made at initialisation, their pages' content
// only once the window has shown and painted its first frame, one page per tick of timer 1070.
TEST_F(ShellFixture, WithPagesAfterTheFirstFrameTheHiddenWindowBuildsNoPageAndTheShownOneAll) {
    MainWndEnvironment environment;
    environment.buildPagesAfterFirstFrame = true;
    CMainWnd& window = OpenMainWindow(environment);
    auto built = [&] {
        int count = 0;
        for (const auto& list : window.LightOutputDevices()) {
            for (CTessaronUSBDevice* device : list) {
                count += device->IsPageBuilt() ? 1 : 0;
            }
        }
        return count;
    };
    const size_t pages = window.DeviceManager()->Mice().size() +
                         window.DeviceManager()->Keyboards().size();
    ASSERT_GT(pages, 1u);
    ASSERT_FALSE(IsWindowVisible(window.GetHWND()));
    driver_.Advance(500);
    EXPECT_EQ(built(), 0) << "nothing is built for a window nobody sees";

    PostMessage(window.GetHWND(), WM_APP_INSTANCE_MSG, 0, 0);
    driver_.Pump();
    ASSERT_TRUE(IsWindowVisible(window.GetHWND()));
    EXPECT_GT(Manager().GetFramesPainted(), 0);
    EXPECT_LE(built(), 1) << "the window's frame comes before the pages";
    driver_.Advance(static_cast<uint64_t>(pages) * 10);
    EXPECT_EQ(built(), static_cast<int>(pages));
    EXPECT_FALSE(window.DeviceManager()->HasPendingPages());
    // The pages are the ones a window that builds them at once has: the probe's light panel is
    // in each.
    for (CTessaronUSBDevice* device : window.DeviceManager()->Mice()) {
        EXPECT_NE(FindIn<CLightControlUI>(device), nullptr);
    }
}

TEST_F(ShellFixture, WindowDestroyJoinsTheWorkersAndEndsTheLoop) {
    MainWndEnvironment environment;
    environment.startCaptureThread = true;
    CMainWnd& window = OpenMainWindow(environment);
    EXPECT_TRUE(window.IsThreadSlotRunning(CMainWnd::kCaptureThreadSlot));
    EXPECT_TRUE(window.IsThreadSlotRunning(CMainWnd::kSyncLightThreadSlot));
    EXPECT_FALSE(window.IsThreadSlotRunning(1));  // the other slots have no thread
    DestroyWindow(window.GetHWND());
    EXPECT_FALSE(window.IsThreadSlotRunning(CMainWnd::kCaptureThreadSlot));
    EXPECT_FALSE(window.IsThreadSlotRunning(CMainWnd::kSyncLightThreadSlot));
    EXPECT_TRUE(MessageQueue::Instance().IsQuitPending());
    EXPECT_FALSE(window.TrayIcon().IsVisible());
}

TEST(RegisteredMessagesTest, HookListRegistersTwentyThreeMessages) {
    TestFolder folder;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    RegisterProcessMessages();
    std::vector<UINT> ids;
    for (int entry = 0; entry < kHookMessageCount; ++entry) {
        ASSERT_NE(HookMessageId(entry), 0u) << entry;
        ids.push_back(HookMessageId(entry));
    }
    EXPECT_EQ(HookMessageId(kMouseRButtonDown), HookMessageId(kMouseRButtonDownAgain));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()) - ids.begin(), 23);
    // The numbers are the names' numbers in every process of the user.
    EXPECT_EQ(HookMessageId(kGameStart), RegisterWindowMessage(L"Game_Start"));
    EXPECT_EQ(WM_AUDIO_RECORD_CMD_MSG, RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBE19}"));
    EXPECT_NE(WM_AUDIO_RECORD_CMD_MSG, RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF19}"));
    EXPECT_TRUE(IsGameEventMessage(HookMessageId(kGameDeath)));
    EXPECT_FALSE(IsGameEventMessage(HookMessageId(kHookKeyKbMacro)));
    EXPECT_FALSE(IsGameEventMessage(0));
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

TEST_F(ShellFixture, TrayMenuOpensBesideTheTaskbar) {
    struct Case {
        const char* where;
        RECT work;  // of a 1920 x 1080 monitor
        POINT cursor;
        POINT point;
        DWORD alignment;
    };
    const DWORD leftTop = eMenuAlignment_Left | eMenuAlignment_Top;
    const Case cases[] = {
        {"bottom", {0, 0, 1920, 1040}, {1800, 1060}, {1800, 1020}, eMenuAlignment_Right | eMenuAlignment_Bottom},
        {"right", {0, 0, 1860, 1080}, {1890, 500}, {1859, 500}, eMenuAlignment_Right | eMenuAlignment_Bottom},
        {"top", {0, 40, 1920, 1080}, {1800, 20}, {1800, 41}, eMenuAlignment_Right | eMenuAlignment_Top},
        {"left", {60, 0, 1920, 1080}, {30, 900}, {61, 900}, eMenuAlignment_Left | eMenuAlignment_Bottom},
        {"none", {0, 0, 1920, 1080}, {700, 300}, {700, 300}, leftTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        MainWndEnvironment environment;
        environment.monitorRect = [](HWND) { return RECT{0, 0, 1920, 1080}; };
        environment.workArea = [rc = c.work](HWND) { return rc; };
        CMainWnd& window = OpenMainWindow(environment);
        POINT point = c.cursor;
        DWORD alignment = leftTop;
        window.PlaceMenuForTaskbar(point, alignment);
        EXPECT_EQ(point.x, c.point.x);
        EXPECT_EQ(point.y, c.point.y);
        EXPECT_EQ(alignment, c.alignment);
    }
}

TEST_F(ShellFixture, TrayRightClickOpensTheMenuAndOnlyTheExactExitItemEnds) {
    MainWndEnvironment environment;
    environment.cursorPos = [] { return POINT{1700, 1000}; };
    CMainWnd& window = OpenMainWindow(environment);
    ASSERT_TRUE(window.TrayIcon().SimulateMouse(WM_RBUTTONUP));
    driver_.Pump();
    EXPECT_EQ(CMenuWnd::OpenMenuCount(), 0u);  // opens from a 10 ms timer
    driver_.Advance(10);
    ASSERT_EQ(CMenuWnd::OpenMenuCount(), 1u);
    HWND menu = FindWindowLocal(L"MenuWnd", nullptr);
    ASSERT_NE(menu, nullptr);
    CPaintManagerUI& menuManager = *CPaintManagerUI::FromWindow(menu);
    for (const wchar_t* item : {L"setwnd_menu", L"about_menu", L"exit"}) {
        EXPECT_NE(menuManager.FindControl(item), nullptr);
    }
    // The desktop tray shows the same items with the icon: the window's, then the menu's.
    const std::vector<TrayMenuItem> items = window.TrayIcon().GetMenuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].name, L"setwnd_menu");
    EXPECT_EQ(items[3].name, L"exit");
    // A second right click replaces the menu.
    ASSERT_TRUE(window.TrayIcon().SimulateMouse(WM_RBUTTONUP));
    driver_.Advance(10);
    EXPECT_EQ(CMenuWnd::OpenMenuCount(), 1u);

    // "EXIT" is not the exit item: the program goes on (the record is freed by the window).
    auto* record = new MenuCmd{};
    std::wcscpy(record->szName, L"EXIT");
    Send(WM_MENUCLICK_MSG, reinterpret_cast<WPARAM>(record));
    EXPECT_TRUE(IsWindow(window.GetHWND()));
    Send(WM_MENUCLICK_MSG, 0);  // no record: nothing
}

TEST_F(ShellFixture, WithoutAPointerOfItsOwnTheTrayMenuOpensAtTheDisplaysPointer) {
    MainWndEnvironment environment;
    environment.monitorRect = [](HWND) { return RECT{0, 0, 1920, 1080}; };
    CMainWnd& window = OpenMainWindow(environment);
    RECT frame{};
    ASSERT_TRUE(GetWindowRect(window.GetHWND(), &frame));
    // The headless display's pointer is where the last mouse message over our windows was.
    platform::ui::SendMessage(window.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(40, 50));
    ASSERT_TRUE(window.TrayIcon().SimulateMouse(WM_RBUTTONUP));
    driver_.Advance(10);
    const HWND menu = FindWindowLocal(L"MenuWnd", nullptr);
    ASSERT_NE(menu, nullptr);
    RECT placed{};
    ASSERT_TRUE(GetWindowRect(menu, &placed));
    EXPECT_EQ(placed.left, frame.left + 40);
    EXPECT_EQ(placed.top, frame.top + 50);
}

TEST_F(ShellFixture, SkinChangeRepaintsTheRoot) {
    OpenMainWindow();
    EXPECT_EQ(BroadcastSkinChanged(SkinChangedParam{true, 0xFF203040, L""}), TRUE);
    EXPECT_EQ(Find(L"root")->GetBkColor(), 0xFF203040u);
    EXPECT_TRUE(Find(L"root")->GetBkImage().empty());
    BroadcastSkinChanged(SkinChangedParam{false, 0, L"main/no_device.png"});
    EXPECT_EQ(Find(L"root")->GetBkColor(), 0u);
    EXPECT_EQ(Find(L"root")->GetBkImage(), L"main/no_device.png");
}

}  // namespace
}  // namespace shell_test
