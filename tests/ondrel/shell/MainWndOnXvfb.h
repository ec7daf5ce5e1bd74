#pragma once
// The configurator's main window as the program builds it, on the real display of a private X
// server: the staged skin and default data, its own settings and user data, the emulated mice
// hosted in this process and found by the window's own capture thread, and the real device
// pages. Controls are found by name and clicked, typed into and chosen with xdotool at the
// place they are drawn, as a user does; message boxes are answered by clicking their buttons.
// The window and the devices run in real time: every wait is for a condition, bounded.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devsim/ScopedInProcessHost.h"
#include "devsim/models/vendor/VendorDeviceSetups.h"
#include "devsim/models/vendor/VendorModels.h"
#include "ondrel/device_model/TessaronMouseDevice.h"
#include "ondrel/shell/MainWnd.h"
#include "ondrel/shell/OndrelStartup.h"
#include "ondrel/shell/RegisteredMessages.h"
#include "platform/base/Utf.h"
#include "platform/ui/CComboUI.h"
#include "platform/ui/CListUI.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CResourceManager.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/display/Display.h"
#include "platform/ui/display/GtkWindowHost.h"
#include "platform/ui/displayfonts/PrivateFonts.h"
#include "tests/ondrel/shell/TestProgramFolder.h"
#include "tests/platform/base/TestFolder.h"
#include "tests/platform/ui/display/DisplayOnXvfb.h"
#include "tests/platform/ui/display/XSession.h"

namespace shell_display_test {

using namespace platform::ui;
namespace fs = std::filesystem;

// A mouse the window may meet: product, firmware (also its HID version number) and sensor.
// The defaults are the model with its own page layout ("mousedevice_Quenta", page kind 4) on
// the firmware the program expects, so no update is offered.
struct MouseToPlug {
    uint16_t pid = 0x2289;
    uint16_t firmware = 0x209;
    uint16_t sensor = 0x3950;
};

// The bound of the wait for the window's start-up (a hang shows as a failure; never slept).
inline constexpr int kStartWaitMs = 120000;

class MainWndOnXvfb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = platform::ui::test::DisplayOnXvfb(&whyNot_);
        if (server_) {
            static const int fonts = LoadPrivateFonts(ONDREL_STAGE_DIR);
            (void)fonts;
        }
    }

    // The mice plugged when the window starts; a test may change the list before Start.
    std::vector<MouseToPlug> mice_{MouseToPlug{}};
    // Files a test puts into the user data before Start (path below the user-data
    // folder of the program, contents).
    std::vector<std::pair<std::string, std::string>> userFiles_;
    // Changes a test makes to each mouse's memory before it is plugged in.
    std::function<void(devsim::VendorDevice&)> beforePlug_;
    // A keyboard plugged by cable beside the mice when set before Start.
    std::shared_ptr<devsim::VendorDevice> keyboard_;

    void SetUp() override {
        if (!server_) {
            GTEST_SKIP() << whyNot_;
        }
    }

    // Skin files a test replaces (path below the skin folder, contents): the program then
    // runs from a program folder of the test's own holding the staged data and these.
    std::vector<std::pair<std::string, std::string>> skinFiles_;

    // Plugs the mice and starts the window (call with ASSERT_NO_FATAL_FAILURE).
    void Start() {
        if (!skinFiles_.empty()) {
            const fs::path program = MakeProgramFolder(folder_.Path(), "");
            for (const auto& [path, text] : skinFiles_) {
                // Folders on the way are made real, holding links to what the staged ones hold.
                fs::path at = program / "skin";
                for (const fs::path& part : fs::path(path).parent_path()) {
                    at /= part;
                    if (fs::is_symlink(at)) {
                        const fs::path staged = fs::read_symlink(at);
                        fs::remove(at);
                        fs::create_directory(at);
                        for (const auto& entry : fs::directory_iterator(staged)) {
                            fs::create_symlink(entry.path(), at / entry.path().filename());
                        }
                    }
                }
                fs::remove(program / "skin" / path);
                std::ofstream(program / "skin" / path, std::ios::binary) << text;
            }
            programOverride_ = std::make_unique<ScopedEnvironment>("ONDREL_PROGRAM_DIR", program.c_str());
        }
        for (const auto& [path, text] : userFiles_) {
            WriteUserFile(path, text);
        }
        for (const MouseToPlug& mouse : mice_) {
            auto device = std::make_shared<devsim::VendorDevice>(
                devsim::MouseSetup(mouse.pid, mouse.firmware, 0, mouse.sensor));
            if (beforePlug_) {
                beforePlug_(*device);
            }
            models_.push_back(devsim::MakeWiredMouseModel(device));
            host_.Plug(models_.back());
        }
        if (keyboard_) {
            host_.Plug(devsim::MakeKeyboardModel(keyboard_));
        }
        ASSERT_NO_FATAL_FAILURE(CreateWindow());
        // Shown after the first listing, at its size for the screen, with a mouse page current
        // and laid out (with a keyboard, the keyboard's page may come first). Start-up reads
        // every device and builds its page: a sanitizer build on a loaded machine needs longer
        // than for one step, so its bound is the start-up one.
        ASSERT_TRUE(platform::ui::test::PumpUntil(*server_, [&] {
            RECT place{};
            CTessaronUSBDevice* page = window_->GetCurrentDevice();
            const bool pageReady = Mouse() ? !Mouse()->GetKeyList().empty() : keyboard_ && page;
            return IsWindowVisible(window_->GetHWND()) && GetWindowRect(window_->GetHWND(), &place) &&
                   place.Width() == 1000 && pageReady && page->GetPos().right > 0;
        }, kStartWaitMs)) << "the window never came up with a device page";
    }

    // The window as the program creates it, its threads started.
    void CreateWindow() {
        SetUpUiResources();
        RegisterAppInstanceMessage();
        RegisterProcessMessages();
        MainWndEnvironment environment;
        environment.monitorRect = [](HWND hwnd) { return GetMonitorRectOf(hwnd); };
        environment.workArea = [](HWND hwnd) { return GetWorkAreaOf(hwnd); };
        environment.startCaptureThread = true;
        window_ = std::make_unique<CMainWnd>(std::move(environment));
        ASSERT_TRUE(window_->Create(nullptr, L"BRENVO Gaming Mouse Driver", 0x96CA0000, 0, 0, 0,
                                    CMainWnd::kMainWidth, CMainWnd::kMainHeight));
        window_->CenterWindow();
    }

    void TearDown() override {
        MessageQueue::Instance().SetIdleHandler(nullptr);
        if (!window_) {
            return;
        }
        window_.reset();
        MessageQueue::Instance().PumpPending();
        CResourceManager::GetInstance().Release();
    }

    bool Pump(const std::function<bool()>& condition) {
        return platform::ui::test::PumpUntil(*server_, condition);
    }

    CPaintManagerUI& Manager() { return window_->GetPaintManager(); }
    CTessaronMouseDevice* Mouse() { return dynamic_cast<CTessaronMouseDevice*>(window_->GetCurrentDevice()); }
    // A control of the current page (or, without one, of the window) by name.
    CControlUI* Find(std::wstring_view name) {
        CControlUI* page = window_->GetCurrentDevice();
        return page ? Manager().FindSubControlByName(page, name) : Manager().FindControl(name);
    }
    template <typename T>
    T* FindAs(std::wstring_view name) {
        return dynamic_cast<T*>(Find(name));
    }

    // The screen point of a client point of a window.
    static POINT OnScreen(HWND hwnd, POINT client) {
        RECT place{};
        GetWindowRect(hwnd, &place);
        return POINT{place.left + client.x, place.top + client.y};
    }
    bool MoveTo(HWND hwnd, POINT client) {
        const POINT at = OnScreen(hwnd, client);
        return server_->XDoTool({"mousemove", std::to_string(at.x), std::to_string(at.y)});
    }
    // True once the screen shows what a window holds: no layout pending (a control shown in
    // answer to the last input is placed only at the next layout), nothing left to repaint,
    // and every painted frame drawn onto the window.
    static bool Drawn(HWND hwnd) {
        CPaintManagerUI* manager = CPaintManagerUI::FromWindow(hwnd);
        const std::optional<WindowState> state = WindowTable::Instance().Get(hwnd);
        GtkWindowHost* host = GetGtkWindowHost();
        return manager && manager->GetRoot() && !manager->IsUpdateNeeded() && !manager->GetRoot()->IsUpdateNeeded() &&
               state && state->invalid.Width() <= 0 && host && host->FramesOnScreen(hwnd);
    }
    // A left click in the middle of a control of a window (the main window by default), once
    // the control is laid out, visible and drawn where it is clicked.
    bool Click(CControlUI* control, HWND hwnd = nullptr) {
        const HWND window = hwnd ? hwnd : window_->GetHWND();
        if (!control ||
            !Pump([&] { return control->IsVisible() && control->GetPos().Width() > 0 && Drawn(window); })) {
            return false;
        }
        const RECT r = control->GetPos();
        return MoveTo(window, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}) &&
               server_->XDoTool({"click", "1"});
    }
    bool Click(std::wstring_view name) { return Click(Find(name)); }
    // A PNG of the main window (or of another window) in the build's screenshot folder.
    void Picture(const std::string& name, HWND hwnd = nullptr) {
        const std::string import = platform::ui::test::FindProgram("import");
        if (import.empty()) {
            return;
        }
        const HWND window = hwnd ? hwnd : window_->GetHWND();
        EXPECT_TRUE(Pump([&] { return Drawn(window); })) << "the window never finished drawing for " << name;
        const fs::path shot = fs::path(ONDREL_SCREENSHOT_DIR) / ("shell-" + name + ".png");
        fs::create_directories(shot.parent_path());
        platform::ui::test::ChildProcess picture(
            import, {"-window", std::to_string(NativeWindowId(window)), "png:" + shot.string()},
            {});
        EXPECT_EQ(picture.Wait(30000), 0) << shot;
    }
    bool Type(const std::string& text) { return server_->XDoTool({"type", "--delay", "20", text}); }
    bool Key(const std::string& key) { return server_->XDoTool({"key", key}); }

    // Chooses a row of a combo box: a click opens its list, a click on the row chooses it.
    bool ChooseRow(std::wstring_view comboName, int row) {
        auto* combo = dynamic_cast<CComboUI*>(Find(comboName));
        if (!combo || !Click(combo)) {
            return false;
        }
        // The list opens in a pop-up of its own, holding a row for each of the combo's.
        CControlUI* item = nullptr;
        HWND popup = nullptr;
        if (!Pump([&] {
                popup = FindWindowLocal(L"ComboWnd", nullptr);
                CPaintManagerUI* manager = popup && IsWindowVisible(popup) ? CPaintManagerUI::FromWindow(popup) : nullptr;
                auto* list = manager ? dynamic_cast<CListUI*>(manager->FindControl(L"combo_drop_list")) : nullptr;
                item = list ? list->GetItemAt(row) : nullptr;
                if (!item) {
                    return false;
                }
                list->EnsureVisible(row);
                const RECT shown = list->GetPos();
                const RECT at = item->GetPos();
                return at.Width() > 0 && at.top >= shown.top && at.bottom <= shown.bottom;
            })) {
            return false;
        }
        return Click(item, popup);
    }

    // Acts once on the next window of a class that comes up shown and laid out: a modal
    // window runs its own loop, so the act runs from that loop's idle turn.
    void WhenShown(const wchar_t* className, std::function<void(HWND, CPaintManagerUI&)> act) {
        auto done = std::make_shared<bool>(false);
        MessageQueue::Instance().SetIdleHandler([this, className, act, done]() {
            HWND shown = FindWindowLocal(className, nullptr);
            CPaintManagerUI* manager = shown ? CPaintManagerUI::FromWindow(shown) : nullptr;
            if (*done || !shown || !IsWindowVisible(shown) || !manager || !manager->GetRoot() ||
                manager->GetRoot()->GetPos().Width() == 0) {
                return false;
            }
            *done = true;
            act(shown, *manager);
            return true;
        });
    }
    // A click on a control of another window than the main one, where it is drawn now.
    bool ClickIn(HWND hwnd, CControlUI* control) {
        if (!control || control->GetPos().Width() == 0) {
            return false;
        }
        const RECT r = control->GetPos();
        return MoveTo(hwnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}) &&
               server_->XDoTool({"click", "1"});
    }

    // Answers every message box that comes up with a click on the named button ("confirm_btn"
    // or "cancel_btn"), writing down what each one said.
    void AnswerBoxes(const wchar_t* button) {
        answering_ = nullptr;
        MessageQueue::Instance().SetIdleHandler([this, button]() {
            HWND box = FindWindowLocal(L"MsgWnd", nullptr);
            if (!box || box == answering_ || !IsWindowVisible(box)) {
                return false;
            }
            CPaintManagerUI* manager = CPaintManagerUI::FromWindow(box);
            CControlUI* text = manager ? manager->FindControl(L"MessageText") : nullptr;
            CControlUI* answer = manager ? manager->FindControl(button) : nullptr;
            if (!answer || !answer->IsVisible() || answer->GetPos().Width() == 0) {
                answer = manager ? manager->FindControl(L"confirm_btn") : nullptr;  // a notice
            }
            if (!text || !answer || answer->GetPos().Width() == 0) {
                return false;
            }
            answering_ = box;
            asked_.push_back(text->GetText());
            const RECT r = answer->GetPos();
            MoveTo(box, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            server_->XDoTool({"click", "1"});
            return true;
        });
    }

    // The text of a language file's entry in the window's language (English: the tests set
    // no language, so the first entry of the list applies).
    std::wstring LanguageText(std::wstring_view id) {
        CControlUI* probe = Manager().FindControl(L"str_test");
        if (!probe) {
            return {};
        }
        probe->SetResourceText(true);
        probe->SetText(id);
        return probe->GetText();
    }

    // The first mouse's key table as the device keeps it: three bytes (type, value 1, value 2)
    // per key.
    std::vector<uint8_t> DeviceKeyTable() {
        std::vector<uint8_t> table;
        models_.front()->WithDevice([&](devsim::VendorDevice& device) { table = device.KeyTable(); });
        return table;
    }

    fs::path UserData() const { return folder_.Path() / "data" / "BRENVO Gaming Mouse Driver"; }
    void WriteUserFile(const std::string& path, const std::string& text) {
        const fs::path file = UserData() / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string ReadAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static Json::Value ReadJson(const fs::path& file) {
        Json::Value value;
        Json::Reader().parse(ReadAll(file), value);
        return value;
    }

    static platform::ui::test::XSession* server_;
    static std::string whyNot_;

    TestFolder folder_;
    ScopedEnvironment program_{"ONDREL_PROGRAM_DIR", ONDREL_STAGE_DIR};
    ScopedEnvironment config_{"XDG_CONFIG_HOME", (folder_.Path() / "config").c_str()};
    ScopedEnvironment data_{"XDG_DATA_HOME", (folder_.Path() / "data").c_str()};
    ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", folder_.Path().c_str()};
    std::unique_ptr<ScopedEnvironment> programOverride_;
    devsim::ScopedInProcessHost host_;
    std::vector<std::shared_ptr<devsim::VendorProtocolModel>> models_;
    std::unique_ptr<CMainWnd> window_;
    HWND answering_ = nullptr;
    std::vector<std::wstring> asked_;
};

}  // namespace shell_display_test
