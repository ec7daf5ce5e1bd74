#include "ondrel/shell/FirmwareLaunchTable.h"

#include <algorithm>

#include "ondrel/shell/FirmwarePrograms.h"

namespace {

// The updater: one model folder per sensor of the product, offered for any version but the
// one we ship for that sensor, so a mouse flashed with a newer or an older image is brought
// back to ours.
constexpr int32_t kProductQuenta = 0x2289;
struct UpdaterRow {
    uint16_t sensorSubId;
    int32_t expectedVersion;
    const wchar_t* modelFolder;
};
constexpr UpdaterRow kUpdaterRows[] = {
    {0x3950, 0x209, L"Quenta_3950"},
    {0x3395, 0x207, L"Quenta_3395"},
};

// Wired and receiver packages: offered strictly below the version each product expects.
struct PackageRow {
    int32_t productId;
    int32_t versionBelow;
    FirmwareProgram program;
};
constexpr PackageRow kPackageRows[] = {
    {0x225A, 0x118, FirmwareProgram::Package225A},
    {0x2271, 0x101, FirmwareProgram::Package2271},
    {0x225B, 0x110, FirmwareProgram::Package225B},
};
// Product 0x2260 has two packages; the receiver's class picks one.
constexpr int32_t kProduct2260 = 0x2260;
constexpr int32_t kVersionBelow2260 = 0x108;

}  // namespace

FirmwareLaunchChoice ChooseFirmwareLaunch(int32_t productId, int32_t version, int languageIndex,
                                          const std::wstring& instancePath,
                                          const FirmwareLaunchFacts& facts) {
    const std::wstring updateFolder = instancePath + L"Update\\";
    FirmwareLaunchChoice choice;
    std::wstring modelFolder;

    if (productId == kProductQuenta) {
        const uint16_t subId = facts.sensorSubId ? facts.sensorSubId() : 0;
        for (const UpdaterRow& row : kUpdaterRows) {
            if (version != row.expectedVersion && subId == row.sensorSubId) {
                choice.program = FirmwareProgram::Tovelin;
                modelFolder = std::wstring(row.modelFolder) + L"\\";
                break;
            }
        }
    } else if (productId == kProduct2260) {
        if (version < kVersionBelow2260) {
            const bool highSpeed = facts.isHighSpeedReceiver && facts.isHighSpeedReceiver();
            choice.program = highSpeed ? FirmwareProgram::Package2260HighSpeed
                                       : FirmwareProgram::Package2260Standard;
        }
    } else {
        for (const PackageRow& row : kPackageRows) {
            if (row.productId == productId && version < row.versionBelow) {
                choice.program = row.program;
                break;
            }
        }
    }

    if (choice.program == FirmwareProgram::None) {
        return choice;
    }
    choice.programFile = FirmwareProgramFile(choice.program, languageIndex);
    choice.workingFolder = updateFolder + modelFolder;
    return choice;
}

std::vector<FirmwareProgramPlace> FirmwareProgramPlaces() {
    std::vector<FirmwareProgramPlace> places;
    auto add = [&places](FirmwareProgram program, const std::wstring& folder) {
        // Both file-name forms (language index 0 and any other).
        for (int languageIndex : {0, 1}) {
            FirmwareProgramPlace place{program,
                                       folder + FirmwareProgramFile(program, languageIndex)};
            if (std::find(places.begin(), places.end(), place) == places.end()) {
                places.push_back(std::move(place));
            }
        }
    };
    for (const UpdaterRow& row : kUpdaterRows) {
        add(FirmwareProgram::Tovelin, L"Update\\" + std::wstring(row.modelFolder) + L"\\");
    }
    for (const PackageRow& row : kPackageRows) {
        add(row.program, L"Update\\");
    }
    add(FirmwareProgram::Package2260HighSpeed, L"Update\\");
    add(FirmwareProgram::Package2260Standard, L"Update\\");
    return places;
}
