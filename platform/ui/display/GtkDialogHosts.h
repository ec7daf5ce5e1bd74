#pragma once
// The message box, file chooser and clipboard hosts of the real display (GtkMessageDialog,
// GtkFileChooserNative and the CLIPBOARD selection). Their modal runs iterate GLib's main context, so the toolkit's
// messages and timers keep running meanwhile.

namespace platform::ui {

void InstallGtkDialogHosts();

}  // namespace platform::ui
