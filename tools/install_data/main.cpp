// install_data: writes the files the build stages and installs that are made from the
// program's own tables, so they can never drift from what the program does.
//
//   install_data udev-rule FILE        the device access rule (DeviceAccessRule.h)
//   install_data update-programs FILE  one line per program the firmware launch table may
//                                      start: "tovelin" or "package", a tab, and its path
//                                      below the program folder ("Update/Quenta_3950/tovelin")

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "ondrel/device_io/DeviceAccessRule.h"
#include "ondrel/shell/FirmwareLaunchTable.h"
#include "platform/base/Folders.h"

namespace {

std::string UpdateProgramsText() {
    std::string text;
    for (const FirmwareProgramPlace& place : FirmwareProgramPlaces()) {
        const bool updater = place.program == FirmwareProgram::Tovelin;
        text += std::string(updater ? "tovelin" : "package") + "\t" +
                platform::PathFromWide(place.relativePath).generic_string() + "\n";
    }
    return text;
}

bool WriteFile(const char* file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "install_data: cannot write %s\n", file);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: install_data udev-rule|update-programs FILE\n", stderr);
        return 2;
    }
    const std::string_view what = argv[1];
    if (what == "udev-rule") {
        return WriteFile(argv[2], DeviceAccessRuleText()) ? 0 : 1;
    }
    if (what == "update-programs") {
        return WriteFile(argv[2], UpdateProgramsText()) ? 0 : 1;
    }
    std::fprintf(stderr, "install_data: unknown file kind %s\n", argv[1]);
    return 2;
}
