#pragma once
// One row per kind of device object; the row index is also the DevicePageTable row. Layout and
// folder texts are kept as the configurator writes them (backslash paths; normalised where opened).

#include <cstdint>
#include <span>
#include <string>

struct DeviceTypeRow {
    std::wstring powerPageLayout;
    std::wstring deviceOptionLayout;
    std::wstring optionGroup;
    std::wstring powerTabLayout;
    std::wstring modelFolder;  // user-data sub-folder and default profile name
    int32_t deviceIndex;       // element of the profile's "Device" array
    int32_t vid;
    int32_t pid;
    int32_t kind;
    int32_t mode;
};

constexpr int DeviceTypeTableCount = 10;

std::span<const DeviceTypeRow> DeviceTypeTable();
