#pragma once
// The firmware families the update list shows, in device-bar order.

#include <cstdint>
#include <span>
#include <string>

struct DriverCatalogRow {
    int32_t family;
    int32_t classId;
    int32_t versionNumber;
    std::wstring brand;
    std::wstring chipKey;
    std::wstring modelKey;
    std::wstring displayName;
    std::wstring version;
};

constexpr int DriverCatalogTableCount = 8;

std::span<const DriverCatalogRow> DriverCatalogTable();
