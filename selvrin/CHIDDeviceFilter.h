#pragma once
// The library's stored filter and the interfaces that match it: the body of the constraint and
// enumeration exports. Used from one caller thread at a time.

#include <string>
#include <vector>

#include "common/DeviceConstraint.h"
#include "common/HIDDeviceInfo.h"
#include "selvrin/StoredFilter.h"

class CHIDDeviceFilter {
public:
    CHIDDeviceFilter();

    // Replaces the stored filter whole. Endpoints made earlier keep their own copy.
    void SetConstraint(uint8_t filterMode, const DeviceConstraint& constraint);
    StoredFilter GetConstraint() const { return filter_; }

    // Enumerates, then the UTF-16 units the kept paths need, each with its NUL; 0 when none.
    int GetDeviceEPPathListSize();
    // Copies the kept paths back to back, each followed by a NUL: 0 all copied; 1 the buffer is
    // too small (what was copied stays).
    int GetDeviceEPPathList(char16_t* buffer, int lengthInUnits) const;
    // Keeps every present HID interface, unfiltered; their count, 0 when listing fails.
    int GetAllDeviceNumber();
    // One record per kept path into `infos` (room for GetKeptPaths().size() records): 0, or 1
    // when opening the last kept interface failed.
    int GetAllDeviceInfo(HIDDeviceInfo* infos) const;

    // Lists the present interfaces and keeps those that match; the number kept.
    int Enumerate();
    // True when the path carries the constraint's vendor id (and product id when both are set).
    bool MatchPath(const std::u16string& path) const;

    const std::vector<std::u16string>& GetKeptPaths() const { return keptPaths_; }

private:
    StoredFilter filter_;
    std::vector<std::u16string> keptPaths_;
};
