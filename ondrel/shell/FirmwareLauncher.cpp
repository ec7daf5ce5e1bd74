/*
 * Runs the callbacks of FirmwareLaunchSteps in a fixed order around one launch: the panel, the
 * question, then either the process exit or the start of the program, with the missing-program
 * notice only after a failed start. Each callback may be empty.
 */
#include "ondrel/shell/FirmwareLauncher.h"

#include <cstdlib>

#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessLauncher.h"

bool RunFirmwareLaunch(const FirmwareLaunchChoice& choice, const FirmwareLaunchSteps& steps) {
    if (choice.program == FirmwareProgram::None) {
        return false;
    }
    if (steps.showNoDeviceLink) {
        steps.showNoDeviceLink();
    }
    // Without askUser the answer is 0, which counts as declining and ends the process.
    const unsigned answer = steps.askUser ? steps.askUser() : 0;
    if (answer != 1) {
        if (steps.exitProcess) {
            steps.exitProcess(0);
        } else {
            std::exit(0);
        }
        // Reached only when exitProcess returns, as a test's recorder does; std::exit does not
        // come back.
        return false;
    }
    platform::LaunchRequest request;
    // A bare file name: the launcher finds it in the working folder, as the update folders
    // hold the program together with its image.
    request.program = platform::PathFromWide(choice.programFile);
    request.arguments = {kFirmwareLaunchArgument};
    request.workingFolder = platform::PathFromWide(choice.workingFolder);
    const platform::LaunchResult result = platform::GetProcessLauncher().Launch(request);
    if (!result.started) {
        platform::DebugOutput("firmware launch: " + request.program.string() + " in " +
                              request.workingFolder.string() + " did not start\n");
        if (steps.showProgramMissing) {
            steps.showProgramMissing();
        }
        return false;
    }
    return true;
}
