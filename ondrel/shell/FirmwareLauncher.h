#pragma once
// Carries out a firmware-launch choice: uncovers the "no device" panel over the page, asks the
// user once, and on confirm starts the program by its file name in its working folder with the
// one argument "On the upgrade" (through platform's process launcher, never a shell); a
// program that does not start (missing from its folder, not executable) is told to the user
// instead of going unnoticed. Any other answer ends the configurator at once with exit code 0,
// as declining the update does. UI thread (the questions are modal boxes).

#include <functional>

#include "ondrel/shell/FirmwareLaunchTable.h"

struct FirmwareLaunchSteps {
    // Makes "No_device_Link" of the main window visible; it stays so after the question.
    std::function<void()> showNoDeviceLink;
    // The question "message_text_30" titled "tips_text" with confirm and cancel; 1 = confirm.
    std::function<unsigned()> askUser;
    // Ends the process; std::exit when empty (tests put a recorder here).
    std::function<void(int)> exitProcess;
    // Tells the user the confirmed program could not be started ("update_program_missing_text").
    std::function<void()> showProgramMissing;
};

inline constexpr wchar_t kFirmwareLaunchArgument[] = L"On the upgrade";

// Nothing at all for FirmwareProgram::None. Returns true when the program was started.
bool RunFirmwareLaunch(const FirmwareLaunchChoice& choice, const FirmwareLaunchSteps& steps);
