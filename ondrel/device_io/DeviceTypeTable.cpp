/*
 * Lists the identity, layouts and profile position of each device-object kind in a table built
 * once on first use. The Row helper fills in the texts and the zero mode that the rows share,
 * leaving each entry with only what differs.
 */
#include "ondrel/device_io/DeviceTypeTable.h"

#include <array>

namespace {

// The three ids are plain integers side by side, so swapped arguments compile without complaint;
// keep the order vid, pid, kind.
DeviceTypeRow Row(const wchar_t* powerPageLayout, const wchar_t* modelFolder, int32_t deviceIndex,
                  int32_t vid, int32_t pid, int32_t kind) {
    return {powerPageLayout,
            L"XML\\CustomControlXML\\DeviceOption.xml",
            L"tab_header_device",
            L"device_power_switch",
            modelFolder,
            deviceIndex,
            vid,
            pid,
            kind,
            0};
}

// Rows can share a deviceIndex: products 0x225A (kind 2) and 0x225B (kind 10) both use 0, and so
// the same profile element. The keyboard row carries zero ids.
std::array<DeviceTypeRow, DeviceTypeTableCount> InitDeviceTypeTable() {
    return {{
        Row(L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"keyboard", 4, 0, 0, 1),
        Row(L"XML\\DeviceXml\\DevicePower_Rastel.xml", L"mouse", 0, 0x320F, 0x225A, 2),
        Row(L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"mouse", 1, 0x320F, 0x226D, 2),
        Row(L"XML\\DeviceXml\\DevicePower_Sorvin.xml", L"mouse", 2, 0x320F, 0x2271, 2),
        Row(L"XML\\DeviceXml\\DevicePower_Quenta.xml", L"mouse", 3, 0x320F, 0x2289, 2),
        Row(L"XML\\DeviceXml\\DevicePower_Rastel.xml", L"mouse", 0, 0x320F, 0x225B, 10),
        Row(L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"mouse", 1, 0x320F, 0x2260, 10),
        Row(L"XML\\DeviceXml\\DevicePower_Quenta.xml", L"mouse", 3, 0x320F, 0x228A, 10),
        Row(L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"MousePad", 5, 0x320F, 0x1004, 3),
        Row(L"XML\\DeviceXml\\DevicePower_Pelta.xml", L"HD", 6, 0x0C76, 0x1630, 7),
    }};
}

}  // namespace

std::span<const DeviceTypeRow> DeviceTypeTable() {
    static const std::array<DeviceTypeRow, DeviceTypeTableCount> table = InitDeviceTypeTable();
    return table;
}
