#include "ondrel/shell/FirmwareLaunchTable.h"

#include "ondrel/shell/FirmwarePrograms.h"

namespace {

constexpr int32_t kProductQuenta = 0x2289;
constexpr uint16_t kSensor3950 = 0x3950;
constexpr uint16_t kSensor3395 = 0x3395;
constexpr int32_t kExpectedVersion3950 = 0x209;
constexpr int32_t kExpectedVersion3395 = 0x207;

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
constexpr int32_t kProduct2260 = 0x2260;
constexpr int32_t kVersionBelow2260 = 0x108;

}  // namespace

FirmwareLaunchChoice ChooseFirmwareLaunch(int32_t productId, int32_t version, int languageIndex,
                                          const std::wstring& instancePath,
                                          const FirmwareLaunchFacts& facts) {
    const std::wstring updateFolder = instancePath + L"Update\\";
    FirmwareLaunchChoice choice;
    std::wstring modelFolder;

    // The updater rows test inequality: any version but the expected one is offered, so a
    // mouse flashed with a newer or an older image is brought back to the one we ship.
    if (productId == kProductQuenta) {
        const uint16_t subId = facts.sensorSubId ? facts.sensorSubId() : 0;
        if (version != kExpectedVersion3950 && subId == kSensor3950) {
            choice.program = FirmwareProgram::Tovelin;
            modelFolder = L"Quenta_3950\\";
        } else if (version != kExpectedVersion3395 && subId == kSensor3395) {
            choice.program = FirmwareProgram::Tovelin;
            modelFolder = L"Quenta_3395\\";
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
