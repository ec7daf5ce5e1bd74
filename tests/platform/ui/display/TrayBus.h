#pragma once
// A desktop panel's side of the tray on a private session bus, for tests: the bus daemon, the
// StatusNotifierWatcher that tray items register with, and the calls a tray host makes on an
// item (its menu path, the menu's items, a click on one). Every wait iterates GLib's default
// main context with a generous upper bound, so replies and signals of the bus arrive while a
// test waits.

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "XSession.h"

namespace platform::ui::test {

// Iterates GLib's default main context until condition holds (true) or timeoutMs passes.
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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

// A session bus of the test's own: a dbus-daemon that ends with this object.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        const std::string daemon = FindProgram("dbus-daemon");
        if (daemon.empty()) {
            return;
        }
        daemon_ = std::make_unique<ChildProcess>(
            daemon,
            std::vector<std::string>{"--session", "--nofork", "--print-address",
                                     "--address=unix:tmpdir=/tmp"},
            std::map<std::string, std::string>{});
        if (auto line = daemon_->WaitForLine(
                [](const std::string& l) { return l.rfind("unix:", 0) == 0; }, 20000)) {
            address_ = *line;
        }
    }
    // Empty when dbus-daemon is missing or gave no address.
    const std::string& Address() const { return address_; }

    // A new connection to the bus as a client; null on failure (the reason in error).
    GDBusConnection* Connect(std::string* error = nullptr) const {
        GError* failure = nullptr;
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &failure);
        if (failure) {
            if (error) {
                *error = failure->message;
            }
            g_error_free(failure);
        }
        return connection;
    }

private:
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};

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
    FakeWatcher(const FakeWatcher&) = delete;
    FakeWatcher& operator=(const FakeWatcher&) = delete;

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
inline GVariant* CallAndWait(GDBusConnection* bus, const std::string& name,
                             const std::string& path, const char* interface, const char* method,
                             GVariant* parameters) {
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

// The object path of a registered item's menu (its "Menu" property), empty on an error.
inline std::string TrayItemMenuPath(GDBusConnection* bus, const std::string& sender,
                                    const std::string& itemPath) {
    GVariant* reply = CallAndWait(bus, sender, itemPath, "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"));
    if (!reply) {
        return {};
    }
    GVariant* inner = nullptr;
    g_variant_get(reply, "(v)", &inner);
    std::string path = g_variant_is_of_type(inner, G_VARIANT_TYPE_OBJECT_PATH)
                           ? g_variant_get_string(inner, nullptr)
                           : "";
    g_variant_unref(inner);
    g_variant_unref(reply);
    return path;
}
inline std::string TrayItemMenuPath(GDBusConnection* bus, const FakeWatcher& watcher) {
    return TrayItemMenuPath(bus, watcher.itemSender, watcher.itemPath);
}

// A desktop panel whose watcher runs on a thread and main context of its own, so that it
// answers a program's tray icon at any time, also while the test waits on other things.
class PanelThread {
public:
    explicit PanelThread(std::string address) : address_(std::move(address)) {
        context_ = g_main_context_new();
        thread_ = std::thread([this] { Run(); });
    }
    ~PanelThread() {
        stop_ = true;
        g_main_context_wakeup(context_);
        thread_.join();
        g_main_context_unref(context_);
    }
    PanelThread(const PanelThread&) = delete;
    PanelThread& operator=(const PanelThread&) = delete;

    // The unique bus name and object path of the item that registered last; empty before.
    std::pair<std::string, std::string> Item() const {
        std::lock_guard<std::mutex> guard(lock_);
        return item_;
    }

private:
    void Run() {
        g_main_context_push_thread_default(context_);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (bus) {
            FakeWatcher watcher(bus);
            while (!stop_) {
                g_main_context_iteration(context_, TRUE);
                std::lock_guard<std::mutex> guard(lock_);
                item_ = {watcher.itemSender, watcher.itemPath};
            }
        }
        // The connection's own calls may still be queued on this context.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        if (bus) {
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(context_);
    }

    std::string address_;
    GMainContext* context_ = nullptr;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::pair<std::string, std::string> item_;
    std::thread thread_;
};

struct TrayMenuEntry {
    int id = 0;
    std::string label;
};

// The top-level items of a dbusmenu, in order, as a tray host reads them (GetLayout); empty
// on an error.
inline std::vector<TrayMenuEntry> TrayMenuEntries(GDBusConnection* bus, const std::string& sender,
                                                  const std::string& menuPath) {
    std::vector<TrayMenuEntry> entries;
    GVariant* layout = CallAndWait(bus, sender, menuPath, "com.canonical.dbusmenu", "GetLayout",
                                   g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    if (!layout) {
        return entries;
    }
    // (u(ia{sv}av)): the root's children are the items, each (ia{sv}av).
    GVariant* root = g_variant_get_child_value(layout, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* item = g_variant_get_variant(boxed);
        gint32 id = 0;
        GVariant* properties = nullptr;
        GVariant* grandChildren = nullptr;
        g_variant_get(item, "(i@a{sv}@av)", &id, &properties, &grandChildren);
        const gchar* label = nullptr;
        if (g_variant_lookup(properties, "label", "&s", &label)) {
            entries.push_back({id, label});
        }
        g_variant_unref(properties);
        g_variant_unref(grandChildren);
        g_variant_unref(item);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(layout);
    return entries;
}

// The menu's entries once they satisfy `filled`, or the last ones read after timeoutMs: an icon
// registers before its menu's items are exported (they follow in the indicator library's
// idle callbacks), so a panel that asks at once may see an empty menu and read it again on
// its LayoutUpdated signal.
inline std::vector<TrayMenuEntry> WaitForTrayMenuEntries(
    GDBusConnection* bus, const std::string& sender, const std::string& menuPath,
    const std::function<bool(const std::vector<TrayMenuEntry>&)>& filled, int timeoutMs = 20000) {
    std::vector<TrayMenuEntry> entries;
    PumpUntil([&] {
        entries = TrayMenuEntries(bus, sender, menuPath);
        return filled(entries);
    }, timeoutMs);
    return entries;
}

// Activates an item of a dbusmenu as a tray host does when the user clicks it (the Event call
// "clicked"); false when the call failed.
inline bool ClickTrayMenuEntry(GDBusConnection* bus, const std::string& sender,
                               const std::string& menuPath, int id) {
    GVariant* done = CallAndWait(bus, sender, menuPath, "com.canonical.dbusmenu", "Event",
                                 g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    if (!done) {
        return false;
    }
    g_variant_unref(done);
    return true;
}

}  // namespace platform::ui::test
