#pragma once
// Page data per kind of device object, same row index as DeviceTypeTable (and its count).

#include <cstdint>
#include <span>
#include <string>

struct DevicePageRow {
    int32_t ledCount;
    int32_t keyCount;
    int32_t powerViewType;  // 0 none, 1 battery view
    int32_t logoLedIndex;   // -1 none
    std::wstring pageLayout;
    std::wstring lightConfig;  // with ".config": the light configuration file
};

std::span<const DevicePageRow> DevicePageTable();
