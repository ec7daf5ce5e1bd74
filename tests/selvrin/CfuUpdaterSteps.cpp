/*
 * Fills in the updater's device constraint and uses it to ask the library for matching interface
 * paths. The constraint is stored in the library first, then the list's size is read, then the
 * list itself.
 */
#include "CfuUpdaterSteps.h"

#include <vector>

namespace cfutest {

DeviceConstraint UpdaterConstraint() {
    DeviceConstraint constraint{};
    constraint.vendorId = 0x320F;
    constraint.productId = 0x2289;
    constraint.usagePage = 0xFF0B;
    constraint.usage = 0x0104;
    constraint.miFlag = 2;
    const struct {
        uint16_t usage;
        uint32_t type;
    } roles[] = {{0x62, kReportTypeFeature},
                 {0x8A, kReportTypeInput},
                 {0x66, kReportTypeInput},
                 {0x8E, kReportTypeOutput},
                 {0x61, kReportTypeOutput}};
    // A row's position in the table is its index in entries, so the order of the rows matters and
    // the table needs at least kEntryRoleCount of them.
    for (int i = 0; i < kEntryRoleCount; ++i) {
        constraint.entries[i].usage = roles[i].usage;
        constraint.entries[i].reportType = roles[i].type;
    }
    return constraint;
}

std::u16string FindUpdaterPath() {
    ZTQHIDSetDeviceConstraint(UpdaterConstraint());
    const int units = ZTQHIDGetDeviceEPPathListSize();
    if (units < 1) {
        return {};
    }
    std::vector<char16_t> list(static_cast<size_t>(units), u'\0');
    if (ZTQHIDGetDeviceEPPathList(list.data(), units) != 0) {
        return {};
    }
    // Building the string from a plain pointer stops at the first terminator, which cuts the list
    // down to its first path.
    return std::u16string(list.data());
}

}  // namespace cfutest
