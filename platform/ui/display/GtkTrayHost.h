#pragma once
// The tray host of the display: every tray icon becomes a StatusNotifierItem (through
// libayatana-appindicator3) whose menu is the icon's menu (CTrayIcon::GetMenuItems); choosing
// an item posts what CTrayIcon::ChooseMenuItem posts, and the tray's secondary click (the middle
// button on most desktops) chooses the window's item.
//
// An icon needs a StatusNotifierItem watcher (the desktop's panel) on the session bus. Without a
// session bus, or while no watcher is there, the host says so in one debug line and keeps the
// icons to itself; a watcher that appears later gets them. The program runs on either way.
// UI thread only (GLib's default main context).

#include <gio/gio.h>

#include <map>
#include <string>

#include "platform/ui/CTrayIcon.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace platform::ui {

class GtkTrayHost final : public ITrayHost {
public:
    // busAddress: the session bus to look for the watcher on; empty for the session's own
    // (DBUS_SESSION_BUS_ADDRESS, or the "bus" socket of XDG_RUNTIME_DIR). A bus is never
    // started for us.
    explicit GtkTrayHost(const std::string& busAddress = {});
    ~GtkTrayHost() override;
    GtkTrayHost(const GtkTrayHost&) = delete;
    GtkTrayHost& operator=(const GtkTrayHost&) = delete;

    void OnTrayChanged(const CTrayIcon& icon) override;
    void OnTrayRemoved(const CTrayIcon& icon) override;

    bool HasBus() const { return bus_ != nullptr; }
    bool HasWatcher() const { return watcherPresent_; }
    // Icons the desktop shows now.
    size_t ShownIcons() const;

    // The GTK menu of an icon's menu items; "activate" of item i chooses item i of the icon
    // while this host still holds the icon.
    GtkWidget* BuildMenu(const CTrayIcon& icon);

private:
    struct Entry {
        AppIndicator* indicator = nullptr;
    };
    static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data);
    static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data);
    void Show(const CTrayIcon& icon, Entry& entry);

    GDBusConnection* bus_ = nullptr;
    guint watch_ = 0;
    bool watcherPresent_ = false;
    bool toldNoWatcher_ = false;
    std::map<const CTrayIcon*, Entry> icons_;
};

}  // namespace platform::ui
