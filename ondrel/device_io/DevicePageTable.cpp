/*
 * Supplies the page data of each device-object kind from a table built on the first call and kept
 * until the program ends. Rows pair with DeviceTypeTable by position alone, so inserting, dropping
 * or moving a row here needs the same change there.
 */
#include "ondrel/device_io/DevicePageTable.h"

#include <array>

#include "ondrel/device_io/DeviceTypeTable.h"

namespace {

// Too many rows fail to compile, but too few are accepted and leave trailing rows with zero counts
// and empty texts.
std::array<DevicePageRow, DeviceTypeTableCount> InitDevicePageTable() {
    return {{
        {170, 170, 0, -1, L"XML\\DeviceXml\\keyboarddevice.xml", L"ulmor_light"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice.xml", L"ulmor_light"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Pelta.xml", L"ulmor_light"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Sorvin.xml", L"ulmor_light"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Quenta.xml", L"ulmor_light"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice1.xml", L"ulmor_light"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Pelta.xml", L"ulmor_light"},
        {15, 11, 1, -1, L"XML\\DeviceXml\\mousedevice_Quenta.xml", L"ulmor_light"},
        {15, 0, 0, -1, L"XML\\DeviceXml\\mousepaddevice.xml", L"ulmor_light"},
        {13, 0, 0, -1, L"XML\\DeviceXml\\hs6533device.xml", L"ulmor_light"},
    }};
}

}  // namespace

std::span<const DevicePageRow> DevicePageTable() {
    static const std::array<DevicePageRow, DeviceTypeTableCount> table = InitDevicePageTable();
    return table;
}
