/*
 * Finds the HID interfaces that fit a stored constraint and describes them. Enumerate narrows the
 * system's list by path text, then by the interface's usage, then optionally by a value it must
 * carry, and leaves the survivors in keptPaths_. GetDeviceEPPathListSize and GetAllDeviceNumber
 * rebuild that list, the first filtered and the second not. GetDeviceEPPathList and
 * GetAllDeviceInfo only read it, so a caller sizes its buffer with a rebuilding call and then
 * fills it from the same list.
 */
#include "selvrin/CHIDDeviceFilter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

#include "platform/base/Utf.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidEnumeration.h"

namespace {

using platform::hid::HidReportType;

// Opens an interface for its capabilities only; interfaces that refuse reading (our
// keyboards and mice) give null and are skipped.
std::shared_ptr<const platform::hid::HidPreparsedData> OpenForCaps(const std::u16string& path) {
    const auto device = platform::hid::HidDevice::Open(platform::Utf8FromUtf16(path),
                                                       platform::hid::HidAccess::Read);
    if (!device) {
        return nullptr;
    }
    // The capabilities are shared data that the caller goes on using after the device is closed.
    auto preparsed = device->PreparsedData();
    device->Close();
    return preparsed;
}

// An empty list with true means no interfaces are present; false means the listing itself failed.
bool ListHidInterfaces(std::vector<std::u16string>& paths) {
    paths.clear();
    std::vector<std::string> listed;
    if (!platform::hid::ListHidInterfacePaths(listed)) {
        return false;
    }
    for (const std::string& path : listed) {
        paths.push_back(platform::Utf16FromUtf8(path));
    }
    return true;
}

}  // namespace

CHIDDeviceFilter::CHIDDeviceFilter() : filter_{} {}

void CHIDDeviceFilter::SetConstraint(uint8_t filterMode, const DeviceConstraint& constraint) {
    filter_.filterMode = filterMode;
    filter_.constraint = constraint;
}

// Tests the path against a USB-style and a Bluetooth-style pattern. Vendor 0x1234 with product
// 0x00AB gives VID_1234&PID_00AB in the first; if either id is 0, only the vendor id is compared.
// regex_match must cover the whole path, so the \S+ at both ends demands at least one character on
// each side and no white space anywhere.
bool CHIDDeviceFilter::MatchPath(const std::u16string& path) const {
    const uint16_t vendorId = filter_.constraint.vendorId;
    const uint16_t productId = filter_.constraint.productId;
    // The longest pattern comes to 27 characters plus the NUL, since a 16-bit id prints as exactly
    // four hex digits.
    char first[64];
    char second[64];
    if (vendorId != 0 && productId != 0) {
        std::snprintf(first, sizeof(first), "\\S+VID_%04X&PID_%04X\\S+", vendorId, productId);
        // Interfaces behind Bluetooth carry the vendor id source (0001) before the vendor id.
        std::snprintf(second, sizeof(second), "\\S+VID&0001%04X_PID&%04X\\S+", vendorId, productId);
    } else {
        std::snprintf(first, sizeof(first), "\\S+VID_%04X\\S+", vendorId);
        // Without a product id any four decimal digits are accepted as the vendor id source, so
        // both VID&00011234 and VID&00021234 match vendor 0x1234.
        std::snprintf(second, sizeof(second), "\\S+VID&[0-9]{4}%04X\\S+", vendorId);
    }
    const std::string text = platform::Utf8FromUtf16(path);
    const auto flags = std::regex::ECMAScript | std::regex::icase;
    return std::regex_match(text, std::regex(first, flags)) ||
           std::regex_match(text, std::regex(second, flags));
}

int CHIDDeviceFilter::GetDeviceEPPathList(char16_t* buffer, int lengthInUnits) const {
    size_t copied = 0;
    // A null buffer or negative length counts as no room: the result is then 1 if any path is kept
    // and 0 if none is.
    const size_t length = buffer == nullptr || lengthInUnits < 0 ? 0 : size_t(lengthInUnits);
    for (const std::u16string& path : keptPaths_) {
        const size_t needed = path.size() + 1;
        // Only whole paths are copied. Paths of 10 and 20 units need 11 + 21 = 32; with 31 the
        // first is copied and the result is 1. No extra NUL closes the list.
        if (length < copied + needed) {
            return 1;
        }
        std::memcpy(buffer + copied, path.data(), path.size() * sizeof(char16_t));
        buffer[copied + path.size()] = u'\0';
        copied += needed;
    }
    return 0;
}

// Returns 0 both when listing fails and when nothing matches; the earlier list is dropped in
// either case.
int CHIDDeviceFilter::Enumerate() {
    std::vector<std::u16string> listed;
    keptPaths_.clear();
    if (!ListHidInterfaces(listed)) {
        return 0;
    }
    const DeviceConstraint& constraint = filter_.constraint;
    for (const std::u16string& path : listed) {
        // The text check comes first, so interfaces of other vendors are never opened.
        if (!MatchPath(path)) {
            continue;
        }
        const auto preparsed = OpenForCaps(path);
        if (!preparsed) {
            continue;
        }
        const platform::hid::HidCaps& caps = preparsed->Caps();
        if (caps.usage != constraint.usage || caps.usagePage != constraint.usagePage) {
            continue;
        }
        // Needs both a non-zero filter mode and miFlag; otherwise the path and usage checks decide
        // alone.
        if (filter_.filterMode != 0 && constraint.miFlag != 0) {
            // The interface must carry entry 0's usage as a value in entry 0's report type.
            const ReportFilterEntry& entry = constraint.entries[kEntryVersionReport];
            std::vector<platform::hid::HidValueCaps> found;
            // The range check has to stay first: it keeps an out-of-range type from being cast and
            // looked up.
            if (entry.reportType > kReportTypeFeature ||
                preparsed->GetSpecificValueCaps(static_cast<HidReportType>(entry.reportType), 0, 0,
                                                entry.usage,
                                                found) != platform::hid::HidPStatus::Success ||
                found.empty()) {
                continue;
            }
        }
        keptPaths_.push_back(path);
    }
    return static_cast<int>(keptPaths_.size());
}

// Rebuilds the kept list, and the count stays valid for GetDeviceEPPathList until the next
// rebuild, even if devices come or go.
int CHIDDeviceFilter::GetDeviceEPPathListSize() {
    Enumerate();
    size_t units = 0;
    for (const std::u16string& path : keptPaths_) {
        units += path.size() + 1;
    }
    return static_cast<int>(units);
}

// Replaces any filtered list, so a following GetDeviceEPPathList copies every interface listed
// here.
int CHIDDeviceFilter::GetAllDeviceNumber() {
    if (!ListHidInterfaces(keptPaths_)) {
        keptPaths_.clear();
        return 0;
    }
    return static_cast<int>(keptPaths_.size());
}

int CHIDDeviceFilter::GetAllDeviceInfo(HIDDeviceInfo* infos) const {
    if (infos == nullptr) {
        return keptPaths_.empty() ? 0 : 1;
    }
    int result = 0;
    for (size_t i = 0; i < keptPaths_.size(); ++i) {
        HIDDeviceInfo& info = infos[i];
        std::memset(&info, 0, sizeof(info));
        const std::u16string& path = keptPaths_[i];
        // Longer paths are cut to leave one unit, which the memset above has already made the NUL.
        const size_t units = std::min<size_t>(path.size(), kHIDDeviceInfoPathUnits - 1);
        std::memcpy(info.path, path.data(), units * sizeof(char16_t));
        const auto preparsed = OpenForCaps(path);
        // An interface that can't be opened still gets its record, with the path set and the other
        // fields zero.
        if (!preparsed) {
            result = 1;
            continue;
        }
        result = 0;
        const platform::hid::HidCaps& caps = preparsed->Caps();
        info.usage = caps.usage;
        info.usagePage = caps.usagePage;
        info.inputReportLength = caps.inputReportByteLength;
        info.outputReportLength = caps.outputReportByteLength;
        info.featureReportLength = caps.featureReportByteLength;
        // Adds one id list for a report type. A type without capabilities uses no slot, and once
        // all slots are taken further types are left out.
        auto append = [&info](HidReportType type, const auto& capabilities) {
            if (capabilities.empty() || info.reportIdListCount >= kHIDDeviceInfoReportIdLists) {
                return;
            }
            HIDReportIdList& list = info.reportIdLists[info.reportIdListCount++];
            list.reportType = static_cast<uint32_t>(type);
            const size_t count =
                std::min<size_t>(capabilities.size(), kHIDDeviceInfoReportIdsPerList);
            list.idCount = static_cast<uint16_t>(count);
            for (size_t k = 0; k < count; ++k) {
                // One id is stored per capability without removing repeats: three values in report
                // 5 give 5, 5, 5.
                list.reportIds[k] = capabilities[k].reportId;
            }
        };
        // Value lists go in before button lists, so buttons are the first to be dropped when slots
        // run out. A type with both kinds gets two lists.
        for (HidReportType type :
             {HidReportType::Feature, HidReportType::Input, HidReportType::Output}) {
            append(type, preparsed->ValueCaps(type));
        }
        for (HidReportType type :
             {HidReportType::Feature, HidReportType::Input, HidReportType::Output}) {
            append(type, preparsed->ButtonCaps(type));
        }
    }
    return result;
}
