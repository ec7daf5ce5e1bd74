#pragma once
// Which update program a mouse that reported its firmware version is offered, and where it
// runs. The decision is a pure function of the message (product id, version) and two facts of
// the sending mouse page, each asked only when a row needs it: the sensor sub-ID only for the
// product that has two sensor variants, the receiver class only for the product whose upgrade
// package depends on it. Any thread; the facts are called on the caller's thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The programs the launcher may start; every name is a setting of the build (FirmwarePrograms).
enum class FirmwareProgram {
    None,
    Tovelin,              // the updater of this system, one model folder per sensor
    Package225A,
    Package2271,
    Package225B,
    Package2260HighSpeed,  // the receiver answers the high-speed class query
    Package2260Standard,
};

struct FirmwareLaunchFacts {
    std::function<uint16_t()> sensorSubId;   // asked only for product 0x2289
    std::function<bool()> isHighSpeedReceiver;  // asked only for product 0x2260 below 0x108
};

struct FirmwareLaunchChoice {
    FirmwareProgram program = FirmwareProgram::None;
    // The file name of the program (no folder), in the form for the language index.
    std::wstring programFile;
    // The program's folder and working folder, a wide system path ending in "\":
    // instancePath + "Update\" (+ the model folder + "\" for the updater).
    std::wstring workingFolder;
};

// instancePath is the program folder as a wide system path ending in "\". languageIndex 0
// picks the first file-name form of an upgrade package, every other index the second; the
// updater has one name. No row matching gives program None and empty texts.
FirmwareLaunchChoice ChooseFirmwareLaunch(int32_t productId, int32_t version, int languageIndex,
                                          const std::wstring& instancePath,
                                          const FirmwareLaunchFacts& facts);

// One program the launch table may start and where it lies below the program folder
// (Update\Quenta_3950\tovelin, Update\upgrade_225a_cn, as the system writes paths): what the
// build stages and installs.
struct FirmwareProgramPlace {
    FirmwareProgram program = FirmwareProgram::None;
    std::wstring relativePath;
    bool operator==(const FirmwareProgramPlace&) const = default;
};

// Every program of every row of the table, in each file-name form, each once.
std::vector<FirmwareProgramPlace> FirmwareProgramPlaces();
