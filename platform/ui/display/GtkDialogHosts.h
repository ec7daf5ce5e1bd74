#pragma once
// The message box and file chooser hosts of the real display (GtkMessageDialog and
// GtkFileChooserNative). Their modal runs iterate GLib's main context, so the toolkit's
// messages and timers keep running meanwhile.

namespace platform::ui {

void InstallGtkDialogHosts();

}  // namespace platform::ui
