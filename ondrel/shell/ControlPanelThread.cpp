/*
 * Maps a button number to a panel name and launches the settings program with it on a thread of
 * its own.
 */
#include "ondrel/shell/ControlPanelThread.h"

#include <thread>

#include "platform/base/ProcessLauncher.h"

namespace {

// The desktop's settings program and the panel of each button.
constexpr char kSettingsProgram[] = "/usr/bin/gnome-control-center";
constexpr const wchar_t* kPanels[] = {L"keyboard", L"mouse"};

}  // namespace

int ControlPanelThread(int which) {
    // Guards the index into kPanels; a third panel needs this test widened.
    if (which != 0 && which != 1) {
        return 0;
    }
    platform::LaunchRequest request;
    request.program = kSettingsProgram;
    request.arguments = {kPanels[which]};
    (void)platform::GetProcessLauncher().Launch(request);
    return 0;
}

void StartControlPanelThread(int which) {
    std::thread([which] { ControlPanelThread(which); }).detach();
}
