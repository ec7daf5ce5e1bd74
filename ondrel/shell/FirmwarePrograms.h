#pragma once
// The file names of the update programs the launcher starts: settings of the build, in one
// table. The upgrade packages are outside programs (stand_ins/ builds one stand-in that answers
// to all of these names for tests and demos).

#include <string>

#include "ondrel/shell/FirmwareLaunchTable.h"

// The file name of the program for the language index (0: the first form, else the second).
// Empty for FirmwareProgram::None.
std::wstring FirmwareProgramFile(FirmwareProgram program, int languageIndex);
