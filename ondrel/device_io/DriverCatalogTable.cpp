/*
 * Holds the firmware family list as a constant table, created on the first call and returned as a
 * view that stays valid afterwards.
 */
#include "ondrel/device_io/DriverCatalogTable.h"

#include <array>

namespace {

// Some rows are identical, such as the first two, so only the position tells them apart; removing
// a repeat would shift the rows behind it.
std::array<DriverCatalogRow, DriverCatalogTableCount> InitDriverCatalogTable() {
    return {{
        {1, 1, 1, L"ULMOR", L"52840", L"Driver", L"Mouse Driver", L""},
        {1, 1, 1, L"ULMOR", L"52840", L"Driver", L"Mouse Driver", L""},
        {1, 3, 0, L"ULMOR", L"52820", L"Driver", L"Mouse Driver", L""},
        {1, 3, 0, L"ULMOR", L"52820", L"Driver", L"Mouse Driver", L""},
        {1, 3, 0, L"ULMOR", L"52820", L"Driver", L"Mouse Driver", L""},
        {2, 1, 0, L"ULMOR", L"52820", L"Driver", L"Mouse Driver", L""},
        {2, 1, 0, L"ULMOR", L"Wexfold_1", L"Tamber", L"Tamber", L""},
        {0, 1, 0, L"ULMOR", L"AP", L"AP", L"AP", L"V0111"},
    }};
}

}  // namespace

std::span<const DriverCatalogRow> DriverCatalogTable() {
    static const std::array<DriverCatalogRow, DriverCatalogTableCount> table =
        InitDriverCatalogTable();
    return table;
}
