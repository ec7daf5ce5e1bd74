#pragma once
// The short thread behind the main window's "windowdeviceset_" buttons: opens the desktop's
// keyboard settings (0) or mouse settings (1) through the process launcher; any other value
// does nothing. Failures are not reported. Shares no data with its starter.

// The thread body; returns the thread's exit code, always 0.
int ControlPanelThread(int which);
// Starts the body on a detached thread and returns at once.
void StartControlPanelThread(int which);
