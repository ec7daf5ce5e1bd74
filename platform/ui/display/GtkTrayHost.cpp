/*
 * Mirrors tray icons into app indicators, depending on whether a watcher owns its name on the bus.
 * The constructor connects and starts the name watch; the connection serves only that watch.
 * OnTrayChanged records an icon even while no watcher is there, and OnWatcherAppeared replays the
 * recorded icons through Show, which creates or updates the indicator and its menu. Icons are held
 * by address and dereferenced in that replay, so OnTrayRemoved has to come before an icon is
 * destroyed.
 */
#include "platform/ui/display/GtkTrayHost.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstdlib>
#include <filesystem>

#include "platform/base/DebugOutput.h"
#include "platform/base/Utf.h"

namespace platform::ui {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
// The desktop's own icon for a mouse, as the icon themes name it.
constexpr const char* kIconName = "input-mouse";

// The session bus of this login, without GLib's fallback of starting one ("autolaunch").
std::string SessionBusAddress() {
    // An empty variable counts as unset, so the runtime directory is tried next.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return address;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
        std::error_code error;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing. A runtime directory of /run/user/1000 with the socket in place gives
        // "unix:path=/run/user/1000/bus".
        if (std::filesystem::is_socket(socket, error)) {
            return "unix:path=" + socket.string();
        }
    }
    return {};
}

// What a menu item's "activate" handler needs. The signal connection owns it and deletes it when
// the handler is disconnected, which includes the item's destruction.
struct MenuAction {
    GtkTrayHost* host;
    const CTrayIcon* icon;
    size_t index;
};

}  // namespace

GtkTrayHost::GtkTrayHost(const std::string& busAddress) {
    const std::string address = busAddress.empty() ? SessionBusAddress() : busAddress;
    if (address.empty()) {
        DebugOutput("tray: no session bus; running without a tray icon\n");
        return;
    }
    GError* error = nullptr;
    // The call blocks until the connection is made or fails. The message bus flag makes GDBus
    // register with the bus daemon, without which names cannot be watched.
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus_) {
        DebugOutput(std::string("tray: the session bus cannot be reached (") +
                    (error ? error->message : "unknown") + "); running without a tray icon\n");
        if (error) {
            g_error_free(error);
        }
        return;
    }
    // GLib reports the starting state too: with no owner of the name, OnWatcherVanished runs once
    // from the main context, and that is where the debug line comes from.
    watch_ = g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            &GtkTrayHost::OnWatcherAppeared,
                                            &GtkTrayHost::OnWatcherVanished, this, nullptr);
}

GtkTrayHost::~GtkTrayHost() {
    for (auto& [icon, entry] : icons_) {
        if (entry.indicator) {
            g_object_unref(entry.indicator);
        }
    }
    icons_.clear();
    // The watch carries a raw pointer to this host, so it ends before the connection is released
    // and the host is gone.
    if (watch_ != 0) {
        g_bus_unwatch_name(watch_);
    }
    if (bus_) {
        g_object_unref(bus_);
    }
}

void GtkTrayHost::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<GtkTrayHost*>(data);
    self->watcherPresent_ = true;
    // Clearing this lets a later loss of the watcher be reported again, once for each
    // disappearance.
    self->toldNoWatcher_ = false;
    for (auto& [icon, entry] : self->icons_) {
        self->Show(*icon, entry);
    }
}

void GtkTrayHost::OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<GtkTrayHost*>(data);
    self->watcherPresent_ = false;
    // The indicators stay: they register again by themselves when a watcher comes back.
    if (!self->toldNoWatcher_) {
        self->toldNoWatcher_ = true;
        DebugOutput("tray: no StatusNotifierItem watcher on the session bus; the icon shows "
                    "when the desktop's panel starts one\n");
    }
}

void GtkTrayHost::OnTrayChanged(const CTrayIcon& icon) {
    // The subscript adds an empty entry for a new icon, which stays recorded even if Show returns
    // at once.
    Show(icon, icons_[&icon]);
}

void GtkTrayHost::OnTrayRemoved(const CTrayIcon& icon) {
    auto it = icons_.find(&icon);
    if (it == icons_.end()) {
        return;
    }
    if (it->second.indicator) {
        // Setting the status to passive hides the item even if something else still holds a
        // reference to the indicator.
        app_indicator_set_status(it->second.indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(it->second.indicator);
    }
    icons_.erase(it);
}

size_t GtkTrayHost::ShownIcons() const {
    size_t shown = 0;
    for (const auto& [icon, entry] : icons_) {
        // An icon without an indicator yet, or one set passive, is not counted.
        if (entry.indicator &&
            app_indicator_get_status(entry.indicator) == APP_INDICATOR_STATUS_ACTIVE) {
            ++shown;
        }
    }
    return shown;
}

GtkWidget* GtkTrayHost::BuildMenu(const CTrayIcon& icon) {
    GtkWidget* menu = gtk_menu_new();
    const std::vector<TrayMenuItem> items = icon.GetMenuItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string text = Utf8FromWide(items[i].text);
        // Only an item that has a name and is checked becomes a check item; an unchecked one is a
        // plain label without an empty check box.
        GtkWidget* item = items[i].name.empty() || !items[i].checked
                              ? gtk_menu_item_new_with_label(text.c_str())
                              : gtk_check_menu_item_new_with_label(text.c_str());
        if (GTK_IS_CHECK_MENU_ITEM(item)) {
            // Setting a check item active emits "activate" in GTK, so this must come before the
            // handler is connected; otherwise building the menu would choose the item.
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
        }
        auto* action = new MenuAction{this, &icon, i};
        g_signal_connect_data(
            item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                auto* chosen = static_cast<MenuAction*>(data);
                // The icon may be gone since the menu was built.
                if (chosen->host->icons_.count(chosen->icon) != 0) {
                    chosen->icon->ChooseMenuItem(chosen->index);
                }
            }),
            action, +[](gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); },
            static_cast<GConnectFlags>(0));
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        // The first item is set apart only when others follow. Three items give item 0, a
        // separator, item 1 and item 2; the stored index counts items, so the separator does not
        // shift it.
        if (i == 0 && items.size() > 1) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
        }
    }
    gtk_widget_show_all(menu);
    return menu;
}

void GtkTrayHost::Show(const CTrayIcon& icon, Entry& entry) {
    if (!watcherPresent_) {
        return;
    }
    // A hidden icon gets no indicator of its own, but an existing one is kept as passive and
    // reused when the icon is visible again.
    if (!icon.IsVisible()) {
        if (entry.indicator) {
            app_indicator_set_status(entry.indicator, APP_INDICATOR_STATUS_PASSIVE);
        }
        return;
    }
    const std::string tooltip = Utf8FromWide(icon.GetTooltipText());
    if (!entry.indicator) {
        const char* program = g_get_prgname();
        // The icon id keeps several icons of one program apart: without a program name, icon 1
        // becomes "ondrel-tray-1".
        const std::string id = std::string(program ? program : "ondrel") + "-tray-" +
                               std::to_string(icon.GetIconId());
        entry.indicator = app_indicator_new(id.c_str(), kIconName,
                                            APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    }
    app_indicator_set_icon_full(entry.indicator, kIconName, tooltip.c_str());
    app_indicator_set_title(entry.indicator, tooltip.c_str());
    GtkWidget* menu = BuildMenu(icon);
    app_indicator_set_menu(entry.indicator, GTK_MENU(menu));
    // The first child is item 0, because the separator is appended after it. Only the list is
    // freed here; the widgets belong to the menu.
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    if (children) {
        app_indicator_set_secondary_activate_target(entry.indicator,
                                                    GTK_WIDGET(children->data));
        g_list_free(children);
    }
    // Activation comes last, so the item appears with its icon, title and menu already set.
    app_indicator_set_status(entry.indicator, APP_INDICATOR_STATUS_ACTIVE);
}

}  // namespace platform::ui
