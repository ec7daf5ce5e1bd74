#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "../UiFixture.h"
#include "XSession.h"
#include "platform/base/DebugOutput.h"
#include "platform/ui/CMenuWnd.h"
#include "platform/ui/CTrayIcon.h"
#include "platform/ui/display/GtkTrayHost.h"

namespace platform::ui::test {
namespace {

// Records what the icons tell their host.
class RecordingTrayHost final : public ITrayHost {
public:
    void OnTrayChanged(const CTrayIcon& icon) override {
        changes.push_back(icon.IsVisible() ? L"shown " + icon.GetTooltipText()
                                           : L"hidden " + icon.GetTooltipText());
    }
    void OnTrayRemoved(const CTrayIcon&) override { changes.push_back(L"removed"); }
    std::vector<std::wstring> changes;
};

class TrayMenuTest : public UiFixture {
protected:
    void SetUp() override {
        OpenWindow();
        window_->onCustomMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam,
                                          BOOL& handled) -> LRESULT {
            if (msg == WM_MENUCLICK && wParam != 0) {
                auto* cmd = reinterpret_cast<MenuCmd*>(wParam);
                chosen_.push_back(std::wstring(cmd->szName) + L"|" + cmd->szUserData + L"|" +
                                  cmd->szText);
                CPaintManagerUI::DeletePtr(cmd);
                handled = TRUE;
            } else if (msg == UIMSG_TRAYICON) {
                tray_.emplace_back(wParam, lParam);
                handled = TRUE;
            }
            return 0;
        };
        SetTrayHost(&host_);
    }
    void TearDown() override { SetTrayHost(nullptr); }

    RecordingTrayHost host_;
    std::vector<std::wstring> chosen_;
    std::vector<std::pair<WPARAM, LPARAM>> tray_;
};

TEST_F(TrayMenuTest, TheWindowsItemComesFirstAndActsAsTheLeftClickThenTheLayoutsItems) {
    CTrayIcon tray;
    tray.CreateTrayIcon(*window_, 107, L"Mouse Driver");
    ASSERT_EQ(tray.GetMenuItems().size(), 1u);
    EXPECT_EQ(tray.GetMenuItems()[0].text, L"Mouse Driver");
    ASSERT_TRUE(tray.SetMenuLayout(L"menu.xml"));
    const std::vector<TrayMenuItem> items = tray.GetMenuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].name, L"about_menu");
    EXPECT_EQ(items[1].userData, L"a");
    EXPECT_EQ(items[2].text, L"Mute");
    EXPECT_EQ(items[3].text, L"Tips") << "a resource text in the current language";

    ASSERT_TRUE(tray.ChooseMenuItem(0));
    ASSERT_TRUE(tray.ChooseMenuItem(1));
    ASSERT_TRUE(tray.ChooseMenuItem(3));
    EXPECT_FALSE(tray.ChooseMenuItem(4));
    driver_.Pump();
    EXPECT_EQ(tray_, (std::vector<std::pair<WPARAM, LPARAM>>{{107, WM_LBUTTONUP}}));
    EXPECT_EQ(chosen_, (std::vector<std::wstring>{L"about_menu|a|About", L"exit||Tips"}));

    // A layout that cannot be read keeps the menu it had.
    EXPECT_FALSE(tray.SetMenuLayout(L"no_menu.xml"));
    EXPECT_EQ(tray.GetMenuItems().size(), 4u);
    tray.DeleteTrayIcon();
    EXPECT_FALSE(tray.ChooseMenuItem(0));
}

TEST_F(TrayMenuTest, TheHostHearsOfEveryChangeAndOfTheRemovalOnce) {
    {
        CTrayIcon tray;
        tray.CreateTrayIcon(*window_, 107, L"tip");
        tray.SetTooltipText(L"tip 2");
        tray.SetHideIcon();
        tray.SetShowIcon();
        tray.DeleteTrayIcon();
        EXPECT_FALSE(tray.SetTooltipText(L"after"));
    }
    EXPECT_EQ(host_.changes, (std::vector<std::wstring>{L"shown tip", L"shown tip 2",
                                                         L"hidden tip 2", L"shown tip 2",
                                                         L"removed"}));
}

// Sets or removes an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Iterates GLib's default main context until condition holds or a generous bound passes.
bool PumpUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (!g_main_context_iteration(nullptr, FALSE)) {
            g_usleep(2000);
        }
    }
    return true;
}

int CountContaining(const std::vector<std::string>& texts, const std::string& part) {
    int count = 0;
    for (const std::string& text : texts) {
        count += text.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(GtkTrayHostTest, WithoutASessionBusItSaysSoOnceAndTheIconsAreKeptQuietly) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedDebugCapture debug;
    GtkTrayHost host;
    EXPECT_FALSE(host.HasBus());
    CTrayIcon tray;  // never created on a window: the host is told directly
    host.OnTrayChanged(tray);
    host.OnTrayChanged(tray);
    host.OnTrayRemoved(tray);
    EXPECT_EQ(host.ShownIcons(), 0u);
    ASSERT_EQ(debug.Texts().size(), 1u) << debug.Joined();
    EXPECT_NE(debug.Joined().find("no session bus"), std::string::npos);
}

TEST(GtkTrayHostTest, OnABusWithoutAWatcherItWaitsForOneAndSeesItArrive) {
    const std::string daemon = FindProgram("dbus-daemon");
    if (daemon.empty()) {
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    }
    ChildProcess bus(daemon, {"--session", "--nofork", "--print-address", "--address=unix:tmpdir=/tmp"}, {});
    const auto address =
        bus.WaitForLine([](const std::string& line) { return line.rfind("unix:", 0) == 0; },
                        20000);
    ASSERT_TRUE(address) << "dbus-daemon gave no address";

    ScopedDebugCapture debug;
    GtkTrayHost host(*address);
    ASSERT_TRUE(host.HasBus());
    ASSERT_TRUE(PumpUntil([&] { return CountContaining(debug.Texts(), "no StatusNotifierItem watcher") > 0; }));
    EXPECT_FALSE(host.HasWatcher());
    EXPECT_EQ(debug.Texts().size(), 1u) << debug.Joined();

    // The desktop's panel starts a watcher.
    GError* error = nullptr;
    GDBusConnection* panel = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(panel, nullptr) << (error ? error->message : "");
    const guint owned = g_bus_own_name_on_connection(panel, "org.kde.StatusNotifierWatcher",
                                                     G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                                     nullptr, nullptr, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return host.HasWatcher(); }));
    g_bus_unown_name(owned);
    g_object_unref(panel);
}

}  // namespace
}  // namespace platform::ui::test
