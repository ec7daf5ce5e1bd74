/*
 * Checks the tray icon in three settings: on its own with a recording host, with the GTK host on a
 * missing or watcherless bus, and end to end over a private bus. In the last one a fake panel
 * takes the registration, reads the menu and clicks an entry, and the choice comes back to the
 * window as a message. The fixture collects those messages in two lists that the tests compare. It
 * installs its host before each test and withdraws it afterwards, and a test that installs another
 * host must withdraw that one itself.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "../UiFixture.h"
#include "TrayBus.h"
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
    // Stores the state as text at the moment of the call, so later changes to the icon leave
    // earlier records alone. Hiding an icon whose tooltip is "tip 2" adds "hidden tip 2".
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
                // The message carries a pointer that this handler owns, so the texts are copied
                // into chosen_ before the command is deleted below.
                auto* cmd = reinterpret_cast<MenuCmd*>(wParam);
                // The format is name|user data|text. An entry without user data keeps its empty
                // middle part, as in "exit||Tips".
                chosen_.push_back(std::wstring(cmd->szName) + L"|" + cmd->szUserData + L"|" +
                                  cmd->szText);
                CPaintManagerUI::DeletePtr(cmd);
                handled = TRUE;
            } else if (msg == UIMSG_TRAYICON) {
                // Kept raw: wParam is the icon's id and lParam the mouse message, so a left click
                // on icon 107 is stored as {107, WM_LBUTTONUP}.
                tray_.emplace_back(wParam, lParam);
                handled = TRUE;
            }
            return 0;
        };
        SetTrayHost(&host_);
    }
    // The recording host is a member of the fixture, so it is withdrawn before the fixture is
    // destroyed.
    void TearDown() override { SetTrayHost(nullptr); }

    RecordingTrayHost host_;
    std::vector<std::wstring> chosen_;
    std::vector<std::pair<WPARAM, LPARAM>> tray_;
};

TEST_F(TrayMenuTest, TheWindowsItemComesFirstAndActsAsTheLeftClickThenTheLayoutsItems) {
    CTrayIcon tray;
    tray.CreateTrayIcon(*window_, 107, L"Mouse Driver");
    // Before a layout is set the menu has just the window's item, which takes its text from the
    // tooltip. The three entries of menu.xml then follow it, which makes four.
    ASSERT_EQ(tray.GetMenuItems().size(), 1u);
    EXPECT_EQ(tray.GetMenuItems()[0].text, L"Mouse Driver");
    ASSERT_TRUE(tray.SetMenuLayout(L"menu.xml"));
    const std::vector<TrayMenuItem> items = tray.GetMenuItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].name, L"about_menu");
    EXPECT_EQ(items[1].userData, L"a");
    EXPECT_EQ(items[2].text, L"Mute");
    EXPECT_EQ(items[3].text, L"Tips") << "a resource text in the current language";

    // Index 0 must arrive as a tray click and indices 1 and 3 as menu commands. Index 4 is one
    // past the last of the four items and is refused. The queue is pumped before the two lists are
    // compared.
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
    // The same index was accepted above; without an icon it is refused.
    EXPECT_FALSE(tray.ChooseMenuItem(0));
}

// The inner block ends the icon's life before the comparison, so a second "removed" from its
// destructor would show up in the list. The tooltip set after the deletion must fail and leave no
// record either.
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
    // A null value removes the variable. The old value is copied, because the pointer from getenv
    // may not survive the change, while the name is kept as a pointer and must outlive this
    // object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty optional means the variable was not set before, which differs from set to an empty
    // text, so it is removed again rather than set.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Counts texts, not occurrences: a text that holds the part twice adds one.
int CountContaining(const std::vector<std::string>& texts, const std::string& part) {
    int count = 0;
    for (const std::string& text : texts) {
        count += text.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(GtkTrayHostTest, WithoutASessionBusItSaysSoOnceAndTheIconsAreKeptQuietly) {
    // Both variables have to go: without an address, GLib looks for a bus socket in the runtime
    // folder.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    // The capture starts before the host is made, so that messages from its constructor are
    // counted too.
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
    PrivateSessionBus bus;
    if (bus.Address().empty()) {
        GTEST_SKIP() << "dbus-daemon is missing or gave no address (scripts/setup installs it)";
    }

    ScopedDebugCapture debug;
    GtkTrayHost host(bus.Address());
    ASSERT_TRUE(host.HasBus());
    // The search for a watcher is answered through the main context, so the message is awaited by
    // pumping instead of being expected right after construction.
    ASSERT_TRUE(PumpUntil([&] { return CountContaining(debug.Texts(), "no StatusNotifierItem watcher") > 0; }));
    EXPECT_FALSE(host.HasWatcher());
    EXPECT_EQ(debug.Texts().size(), 1u) << debug.Joined();

    // The desktop's panel starts a watcher.
    std::string error;
    GDBusConnection* panel = bus.Connect(&error);
    ASSERT_NE(panel, nullptr) << error;
    // Owning the name is enough for the host to see a watcher; no object is exported here.
    const guint owned = g_bus_own_name_on_connection(panel, "org.kde.StatusNotifierWatcher",
                                                     G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                                     nullptr, nullptr, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return host.HasWatcher(); }));
    g_bus_unown_name(owned);
    g_object_unref(panel);
}

TEST_F(TrayMenuTest, WithAWatcherTheIconRegistersAndItsMenuItemsReachTheWindow) {
    PrivateSessionBus bus;
    if (bus.Address().empty() || FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "dbus-daemon or Xvfb is not installed (scripts/setup installs them)";
    }
    XSession x;
    ASSERT_TRUE(x.IsRunning());
    // GTK takes its display from the environment, so DISPLAY must name the private server before
    // gtk_init_check runs.
    ScopedEnv display("DISPLAY", x.DisplayName().c_str());
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // The indicator library talks on the session bus of the environment.
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());

    // The panel shares the default main context with the host, so one PumpUntil serves both sides
    // of the conversation.
    GDBusConnection* panel = bus.Connect();
    ASSERT_NE(panel, nullptr);
    {
        // The watcher unregisters itself from the connection when destroyed, so this block must
        // end before the panel's reference is released.
        FakeWatcher watcher(panel);
        GtkTrayHost host;
        // Replaces the fixture's host with a local one, which is withdrawn at the end of the block
        // while it still exists.
        SetTrayHost(&host);
        CTrayIcon tray;
        tray.CreateTrayIcon(*window_, 107, L"Mouse Driver");
        ASSERT_TRUE(tray.SetMenuLayout(L"menu.xml"));
        ASSERT_TRUE(PumpUntil([&] { return !watcher.itemPath.empty(); }))
            << "the icon never registered";
        EXPECT_EQ(host.ShownIcons(), 1u);

        const std::string menu = TrayItemMenuPath(panel, watcher);
        ASSERT_FALSE(menu.empty());
        std::vector<std::string> labels;
        // The id is found by label, since the exporter of the menu hands out the ids; -1 means
        // that no entry matched.
        int aboutId = -1;
        const auto entries = WaitForTrayMenuEntries(panel, watcher.itemSender, menu,
                                                 [](const auto& read) { return read.size() >= 4; });
        for (const TrayMenuEntry& entry : entries) {
            labels.push_back(entry.label);
            if (entry.label == "About") {
                aboutId = entry.id;
            }
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"Mouse Driver", "About", "Mute", "Tips"}));
        ASSERT_GE(aboutId, 0);

        EXPECT_TRUE(ClickTrayMenuEntry(panel, watcher.itemSender, menu, aboutId));
        // The reply to the click does not mean that the window has the command yet. The loop
        // therefore pumps the main context and the window's queue until the command arrives.
        ASSERT_TRUE(PumpUntil([&] {
            driver_.Pump();
            return !chosen_.empty();
        }));
        EXPECT_EQ(chosen_, (std::vector<std::wstring>{L"about_menu|a|About"}));
        tray.DeleteTrayIcon();
        SetTrayHost(nullptr);
    }
    g_object_unref(panel);
}

}  // namespace
}  // namespace platform::ui::test
