#include <gtest/gtest.h>
#include <gtk/gtk.h>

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

// A desktop panel's side of the tray on a private bus: the watcher that items register with.
class FakeWatcher {
public:
    explicit FakeWatcher(GDBusConnection* bus) : bus_(bus) {
        static const char* kXml =
            "<node><interface name='org.kde.StatusNotifierWatcher'>"
            "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
            "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
            "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
            "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
            "<property name='ProtocolVersion' type='i' access='read'/>"
            "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
            "<signal name='StatusNotifierHostRegistered'/>"
            "</interface></node>";
        info_ = g_dbus_node_info_new_for_xml(kXml, nullptr);
        static const GDBusInterfaceVTable vtable = {&FakeWatcher::OnCall, &FakeWatcher::OnGet,
                                                    nullptr, {}};
        object_ = g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher",
                                                    info_->interfaces[0], &vtable, this, nullptr,
                                                    nullptr);
        name_ = g_bus_own_name_on_connection(bus_, "org.kde.StatusNotifierWatcher",
                                             G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                             nullptr, nullptr);
    }
    ~FakeWatcher() {
        g_bus_unown_name(name_);
        g_dbus_connection_unregister_object(bus_, object_);
        g_dbus_node_info_unref(info_);
    }

    // The unique bus name and object path of the registered item (empty before).
    std::string itemSender;
    std::string itemPath;

private:
    static void OnCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                       const gchar* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeWatcher*>(data);
        if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
            const gchar* service = nullptr;
            g_variant_get(parameters, "(&s)", &service);
            self->itemSender = sender;
            self->itemPath = service && service[0] == '/' ? service : "/StatusNotifierItem";
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* OnGet(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* property, GError**, gpointer) {
        if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) {
            return g_variant_new_boolean(TRUE);
        }
        if (g_strcmp0(property, "ProtocolVersion") == 0) {
            return g_variant_new_int32(0);
        }
        return g_variant_new_strv(nullptr, 0);
    }

    GDBusConnection* bus_;
    GDBusNodeInfo* info_ = nullptr;
    guint object_ = 0;
    guint name_ = 0;
};

// Calls a method and iterates the main context until its reply (null on an error).
GVariant* CallAndWait(GDBusConnection* bus, const std::string& name, const std::string& path,
                      const char* interface, const char* method, GVariant* parameters) {
    struct Reply {
        bool done = false;
        GVariant* value = nullptr;
    } reply;
    g_dbus_connection_call(
        bus, name.c_str(), path.c_str(), interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 20000, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* r = static_cast<Reply*>(data);
            r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            r->done = true;
        },
        &reply);
    PumpUntil([&] { return reply.done; });
    return reply.value;
}

TEST_F(TrayMenuTest, WithAWatcherTheIconRegistersAndItsMenuItemsReachTheWindow) {
    const std::string daemon = FindProgram("dbus-daemon");
    if (daemon.empty() || FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "dbus-daemon or Xvfb is not installed (scripts/setup installs them)";
    }
    XSession x;
    ASSERT_TRUE(x.IsRunning());
    ScopedEnv display("DISPLAY", x.DisplayName().c_str());
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    ChildProcess busDaemon(daemon, {"--session", "--nofork", "--print-address",
                                    "--address=unix:tmpdir=/tmp"}, {});
    const auto address = busDaemon.WaitForLine(
        [](const std::string& line) { return line.rfind("unix:", 0) == 0; }, 20000);
    ASSERT_TRUE(address);
    // The indicator library talks on the session bus of the environment.
    ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", address->c_str());

    GDBusConnection* panel = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    {
        FakeWatcher watcher(panel);
        GtkTrayHost host;
        SetTrayHost(&host);
        CTrayIcon tray;
        tray.CreateTrayIcon(*window_, 107, L"Mouse Driver");
        ASSERT_TRUE(tray.SetMenuLayout(L"menu.xml"));
        ASSERT_TRUE(PumpUntil([&] { return !watcher.itemPath.empty(); }))
            << "the icon never registered";
        EXPECT_EQ(host.ShownIcons(), 1u);

        GVariant* menuPath = CallAndWait(
            panel, watcher.itemSender, watcher.itemPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"));
        ASSERT_NE(menuPath, nullptr);
        GVariant* inner = nullptr;
        g_variant_get(menuPath, "(v)", &inner);
        const std::string menu = g_variant_get_string(inner, nullptr);
        g_variant_unref(inner);
        g_variant_unref(menuPath);

        GVariant* layout = CallAndWait(panel, watcher.itemSender, menu, "com.canonical.dbusmenu",
                                       "GetLayout", g_variant_new("(ii@as)", 0, -1,
                                                                  g_variant_new_strv(nullptr, 0)));
        ASSERT_NE(layout, nullptr);
        // (u(ia{sv}av)): the root's children are the items, each (ia{sv}av).
        GVariant* root = g_variant_get_child_value(layout, 1);
        GVariant* children = g_variant_get_child_value(root, 2);
        std::vector<std::string> labels;
        int aboutId = -1;
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* item = g_variant_get_variant(boxed);
            gint32 id = 0;
            GVariant* properties = nullptr;
            GVariant* grandChildren = nullptr;
            g_variant_get(item, "(i@a{sv}@av)", &id, &properties, &grandChildren);
            const gchar* label = nullptr;
            if (g_variant_lookup(properties, "label", "&s", &label)) {
                labels.push_back(label);
                if (labels.back() == "About") {
                    aboutId = id;
                }
            }
            g_variant_unref(properties);
            g_variant_unref(grandChildren);
            g_variant_unref(item);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(layout);
        EXPECT_EQ(labels, (std::vector<std::string>{"Mouse Driver", "About", "Mute", "Tips"}));
        ASSERT_GE(aboutId, 0);

        GVariant* done = CallAndWait(panel, watcher.itemSender, menu, "com.canonical.dbusmenu",
                                     "Event", g_variant_new("(isvu)", aboutId, "clicked",
                                                            g_variant_new_int32(0), 0u));
        if (done) {
            g_variant_unref(done);
        }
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
