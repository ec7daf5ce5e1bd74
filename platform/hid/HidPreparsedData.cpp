/*
 * Turns one parsed top-level collection into capability lists and decodes reports against it. The
 * constructor takes the collection over, records the longest byte length of each report type, has
 * BuildCaps fill the per-type lists and then copies their totals into caps_. Button queries walk
 * the main items themselves, while value queries use FindValue to pick a capability, which
 * ReadValueBits maps back to an item and a field. Both kinds check the buffer with CheckReport
 * before reading it. The queries are const and work on state that is set during construction.
 */
#include "platform/hid/HidPreparsedData.h"

#include "platform/hid/HidReportFields.h"

#include <algorithm>
#include <map>

namespace platform::hid {

// The parameter is moved into collection_, so the body must read the member and not the emptied
// parameter.
HidPreparsedData::HidPreparsedData(HidTopLevelCollection collection, bool usesReportIds)
    : collection_(std::move(collection)), usesReportIds_(usesReportIds) {
    caps_.usagePage = collection_.usagePage;
    caps_.usage = collection_.usage;
    caps_.numberLinkCollectionNodes = static_cast<uint16_t>(collection_.nodes.size());
    for (const HidReportLayout& report : collection_.reports) {
        PerType& type = types_[static_cast<size_t>(report.type)];
        // A type keeps the length of its longest report: reports of 12 and 40 data bits take 3 and
        // 6 bytes, so 6 stays. A type without reports keeps 0, which CheckReport relies on.
        type.byteLength = std::max(type.byteLength, BytesForBits(report.bitLength));
    }
    // Must run before the totals below are copied, since they are the sizes of the lists it fills.
    BuildCaps();
    caps_.inputReportByteLength = Of(HidReportType::Input).byteLength;
    caps_.outputReportByteLength = Of(HidReportType::Output).byteLength;
    caps_.featureReportByteLength = Of(HidReportType::Feature).byteLength;
    caps_.numberInputButtonCaps = static_cast<uint16_t>(Of(HidReportType::Input).buttons.size());
    caps_.numberInputValueCaps = static_cast<uint16_t>(Of(HidReportType::Input).values.size());
    caps_.numberInputDataIndices = Of(HidReportType::Input).dataIndices;
    caps_.numberOutputButtonCaps = static_cast<uint16_t>(Of(HidReportType::Output).buttons.size());
    caps_.numberOutputValueCaps = static_cast<uint16_t>(Of(HidReportType::Output).values.size());
    caps_.numberOutputDataIndices = Of(HidReportType::Output).dataIndices;
    caps_.numberFeatureButtonCaps =
        static_cast<uint16_t>(Of(HidReportType::Feature).buttons.size());
    caps_.numberFeatureValueCaps = static_cast<uint16_t>(Of(HidReportType::Feature).values.size());
    caps_.numberFeatureDataIndices = Of(HidReportType::Feature).dataIndices;
}

// Splits each data item into pieces of its usage list and turns every piece into one capability,
// appended in item order. An item that declares no usages has no pieces and so gets no capability.
void HidPreparsedData::BuildCaps() {
    for (size_t itemIndex = 0; itemIndex < collection_.items.size(); ++itemIndex) {
        const HidMainItem& item = collection_.items[itemIndex];
        // Skipping padding does not disturb the later items, because each item carries its own bit
        // offset.
        if (item.IsConstant() || item.reportCount == 0) {
            continue;
        }
        PerType& type = types_[static_cast<size_t>(item.reportType)];
        // The at() call throws when an item names a node the collection does not have, instead of
        // reading past the nodes.
        const HidCollectionNode& node = collection_.nodes.at(item.linkCollection);
        HidCapsCommon common;
        common.reportId = item.reportId;
        common.bitField = item.flags;
        common.linkCollection = item.linkCollection;
        common.linkUsage = node.usage;
        common.linkUsagePage = node.usagePage;
        common.isAbsolute = !item.IsRelative();
        common.logicalMin = item.logicalMin;
        common.logicalMax = item.logicalMax;

        // One capability per piece of the usage list: each single usage, then the range.
        // A variable item's single usages each cover one field, the last the remaining ones.
        struct Piece {
            // Extended usages, page included; both are equal for a single usage.
            uint32_t first, last;
            uint16_t firstField, fieldCount;
        };
        std::vector<Piece> pieces;
        const bool isButton = IsButtonItem(item);
        uint16_t field = 0;
        for (size_t i = 0; i < item.usages.size(); ++i) {
            // An array item's piece spans all its fields, because any of them can name any usage
            // of the list. Its first field therefore stays 0.
            uint16_t count = item.reportCount;
            if (item.IsVariable()) {
                // Usages beyond the field count have no field to describe: with 2 fields and 3
                // usages the third gets no capability.
                if (field >= item.reportCount) {
                    break;
                }
                // With 5 fields and 3 single usages the pieces cover 1, 1 and 3 fields. If a usage
                // range follows, the third covers just 1 and the range takes the remaining 2.
                const bool last = i + 1 == item.usages.size() && !item.hasUsageRange;
                count = last ? static_cast<uint16_t>(item.reportCount - field) : 1;
            }
            pieces.push_back({item.usages[i], item.usages[i], field, count});
            if (item.IsVariable()) {
                field = static_cast<uint16_t>(field + count);
            }
        }
        // For a variable item the range starts at the first field the single usages left over, and
        // it is dropped when none is left.
        if (item.hasUsageRange && (!item.IsVariable() || field < item.reportCount)) {
            const uint16_t count = item.IsVariable()
                                       ? static_cast<uint16_t>(item.reportCount - field)
                                       : item.reportCount;
            pieces.push_back({item.usageMin, item.usageMax, field, count});
        }
        for (const Piece& piece : pieces) {
            HidCapsCommon cap = common;
            cap.usagePage = PageOf(piece.first);
            // A range whose ends are equal is reported as a single usage.
            cap.isRange = piece.first != piece.last;
            cap.usageMin = IdOf(piece.first);
            cap.usageMax = IdOf(piece.last);
            cap.reportCount = piece.fieldCount;
            const uint16_t indices = static_cast<uint16_t>(piece.last - piece.first + 1);
            // Data indices run on across all capabilities of a report type, one per usage and not
            // per field. A range of usages 1 to 8 at the start takes indices 0 to 7, and the next
            // single usage takes 8.
            cap.dataIndexMin = type.dataIndices;
            cap.dataIndexMax = static_cast<uint16_t>(type.dataIndices + indices - 1);
            type.dataIndices = static_cast<uint16_t>(type.dataIndices + indices);
            if (isButton) {
                HidButtonCaps button;
                static_cast<HidCapsCommon&>(button) = cap;
                button.isArray = !item.IsVariable();
                type.buttons.push_back(button);
            } else {
                HidValueCaps value;
                static_cast<HidCapsCommon&>(value) = cap;
                value.hasNull = item.HasNullState();
                value.bitSize = item.reportSize;
                value.units = item.unit;
                value.unitsExp = item.unitExponent;
                value.physicalMin = item.physicalMin;
                value.physicalMax = item.physicalMax;
                type.values.push_back(value);
                // Must be pushed together with the value above, since both lists are read with the
                // same index. The item is kept as an index into collection_.items, which stays
                // meaningful when the object is copied.
                type.valueFields.push_back({itemIndex, piece.firstField});
            }
        }
    }
}

const std::vector<HidButtonCaps>& HidPreparsedData::ButtonCaps(HidReportType type) const {
    return Of(type).buttons;
}

const std::vector<HidValueCaps>& HidPreparsedData::ValueCaps(HidReportType type) const {
    return Of(type).values;
}

namespace {
// Filters the capabilities into `out`, keeping their order. The output is cleared first, so it is
// empty whenever UsageNotFound is returned. Link collection 0 cannot select the top-level node
// alone, because 0 matches every node.
template <typename Caps>
HidPStatus Select(const std::vector<Caps>& all, uint16_t usagePage, uint16_t linkCollection,
                  uint16_t usage, std::vector<Caps>& out) {
    out.clear();
    for (const Caps& cap : all) {
        if ((usagePage == 0 || cap.usagePage == usagePage) &&
            (linkCollection == 0 || cap.linkCollection == linkCollection) &&
            (usage == 0 || (usage >= cap.usageMin && usage <= cap.usageMax))) {
            out.push_back(cap);
        }
    }
    return out.empty() ? HidPStatus::UsageNotFound : HidPStatus::Success;
}
}  // namespace

HidPStatus HidPreparsedData::GetSpecificButtonCaps(HidReportType type, uint16_t usagePage,
                                                   uint16_t linkCollection, uint16_t usage,
                                                   std::vector<HidButtonCaps>& out) const {
    return Select(Of(type).buttons, usagePage, linkCollection, usage, out);
}

HidPStatus HidPreparsedData::GetSpecificValueCaps(HidReportType type, uint16_t usagePage,
                                                  uint16_t linkCollection, uint16_t usage,
                                                  std::vector<HidValueCaps>& out) const {
    return Select(Of(type).values, usagePage, linkCollection, usage, out);
}

uint16_t HidPreparsedData::ReportByteLength(HidReportType type) const {
    return Of(type).byteLength;
}

uint16_t HidPreparsedData::ReportByteLength(HidReportType type, uint8_t reportId) const {
    const HidReportLayout* report = collection_.FindReport(type, reportId);
    // The id byte is counted, so a report without data bits still gives 1 and differs from a
    // report that does not exist.
    return report ? BytesForBits(report->bitLength) : 0;
}

// Adds up the button fields of each report id and returns the largest sum, as one buffer holds one
// report. If id 1 has 8 matching fields and id 2 has 3 and 4 in two items, the result is 8.
uint32_t HidPreparsedData::MaxUsageListLength(HidReportType type, uint16_t usagePage) const {
    std::map<uint8_t, uint32_t> perReport;
    for (const HidMainItem& item : collection_.items) {
        if (item.reportType != type || item.IsConstant() || !IsButtonItem(item)) {
            continue;
        }
        uint32_t count = 0;
        if (!item.IsVariable()) {
            // Every array field can name a usage of the page when the list holds one.
            bool hasPage = usagePage == 0;
            for (uint32_t usage : item.usages) {
                hasPage = hasPage || PageOf(usage) == usagePage;
            }
            hasPage = hasPage || (item.hasUsageRange && PageOf(item.usageMin) == usagePage);
            count = hasPage ? item.reportCount : 0;
        } else {
            // Each variable field has a fixed usage, so fields are counted one by one; the item
            // may mix pages.
            for (uint32_t field = 0; field < item.reportCount; ++field) {
                uint32_t usage = 0;
                if (VariableFieldUsage(item, field, usage) &&
                    (usagePage == 0 || PageOf(usage) == usagePage)) {
                    ++count;
                }
            }
        }
        perReport[item.reportId] += count;
    }
    uint32_t longest = 0;
    for (const auto& [id, count] : perReport) {
        longest = std::max(longest, count);
    }
    return longest;
}

// Guards every report read in this class. After Success the type is a valid index into types_ and
// byte 0 can be read, because a nonzero length includes the id byte.
HidPStatus HidPreparsedData::CheckReport(HidReportType type,
                                         std::span<const uint8_t> report) const {
    // Has to come before Of(), which indexes a three-element array with the type.
    if (static_cast<size_t>(type) > 2) {
        return HidPStatus::InvalidReportType;
    }
    const uint16_t needed = Of(type).byteLength;
    // The buffer must hold the longest report of the type, even when its id belongs to a shorter
    // one. Longer buffers are accepted.
    if (needed == 0 || report.size() < needed) {
        return HidPStatus::InvalidReportLength;
    }
    return HidPStatus::Success;
}

// Unlike in MaxUsageListLength, page 0 is no wildcard here. A usage named by two fields is listed
// twice.
HidPStatus HidPreparsedData::GetUsages(HidReportType type, uint16_t usagePage,
                                       uint16_t linkCollection, uint16_t* usages, uint32_t& length,
                                       std::span<const uint8_t> report) const {
    const HidPStatus check = CheckReport(type, report);
    if (check != HidPStatus::Success) {
        return check;
    }
    const uint8_t reportId = report[0];
    bool pageSeen = false;
    bool reportSeen = false;
    uint32_t found = 0;
    // A null `usages` leaves no room, so the call becomes a size query that answers BufferTooSmall
    // with the count, or Success with 0 when nothing is on.
    const uint32_t room = usages ? length : 0;
    auto add = [&](uint32_t usage) {
        // Id 0 means no usage. An array with logical minimum 0 and a range starting at id 0 yields
        // it for each idle field.
        if (PageOf(usage) != usagePage || IdOf(usage) == 0) {
            return;
        }
        if (found < room) {
            usages[found] = IdOf(usage);
        }
        // Counts past the room as well, so that BufferTooSmall can return the full number needed.
        ++found;
    };
    for (const HidMainItem& item : collection_.items) {
        if (item.reportType != type || item.IsConstant() || !IsButtonItem(item) ||
            (linkCollection != 0 && item.linkCollection != linkCollection)) {
            continue;
        }
        bool itemHasPage = false;
        for (uint32_t usage : item.usages) {
            itemHasPage = itemHasPage || PageOf(usage) == usagePage;
        }
        itemHasPage = itemHasPage || (item.hasUsageRange && (PageOf(item.usageMin) == usagePage ||
                                                             PageOf(item.usageMax) == usagePage));
        if (!itemHasPage) {
            continue;
        }
        // Set before the id is compared, so a page found only in other reports gives
        // IncompatibleReportId and not UsageNotFound.
        pageSeen = true;
        if (item.reportId != reportId) {
            continue;
        }
        reportSeen = true;
        for (uint32_t field = 0; field < item.reportCount; ++field) {
            const uint32_t bits = ReadFieldBits(item, field, report);
            uint32_t usage = 0;
            if (item.IsVariable()) {
                if (bits != 0 && VariableFieldUsage(item, field, usage)) {
                    add(usage);
                }
                continue;
            }
            // An array field holds a logical value that indexes the usage list; a value
            // outside the logical range means no usage (HID 1.11 6.2.2.5).
            const int64_t logical = ToLogical(bits, item.reportSize, item.logicalMin < 0);
            if (logical < item.logicalMin || logical > item.logicalMax) {
                continue;
            }
            // The index counts from the logical minimum: with a logical range of 1 to 3, a field
            // holding 2 names the second usage and a field holding 0 was skipped above.
            if (UsageAt(item, static_cast<uint32_t>(logical - item.logicalMin), usage)) {
                add(usage);
            }
        }
    }
    if (!pageSeen) {
        length = 0;
        return HidPStatus::UsageNotFound;
    }
    if (!reportSeen) {
        length = 0;
        return HidPStatus::IncompatibleReportId;
    }
    if (found > room) {
        length = found;
        return HidPStatus::BufferTooSmall;
    }
    length = found;
    return HidPStatus::Success;
}

// Finds the first value capability that covers the usage in the report whose id is in byte 0.
// `capIndex` is written only on Success.
HidPStatus HidPreparsedData::FindValue(HidReportType type, uint16_t usagePage,
                                       uint16_t linkCollection, uint16_t usage,
                                       std::span<const uint8_t> report, size_t& capIndex) const {
    const HidPStatus check = CheckReport(type, report);
    if (check != HidPStatus::Success) {
        return check;
    }
    const std::vector<HidValueCaps>& values = Of(type).values;
    bool usageSeen = false;
    for (size_t i = 0; i < values.size(); ++i) {
        const HidValueCaps& cap = values[i];
        if (cap.usagePage != usagePage || usage < cap.usageMin || usage > cap.usageMax ||
            (linkCollection != 0 && cap.linkCollection != linkCollection)) {
            continue;
        }
        // The search goes on after an id mismatch, because another report may carry the same
        // usage.
        usageSeen = true;
        if (cap.reportId == report[0]) {
            capIndex = i;
            return HidPStatus::Success;
        }
    }
    return usageSeen ? HidPStatus::IncompatibleReportId : HidPStatus::UsageNotFound;
}

uint32_t HidPreparsedData::ReadValueBits(HidReportType type, size_t capIndex, uint16_t usage,
                                         std::span<const uint8_t> report) const {
    const HidValueCaps& cap = Of(type).values[capIndex];
    const ValueField& where = Of(type).valueFields[capIndex];
    // With one single usage followed by the range 0x31 to 0x33, the range's first field is 1, so
    // usage 0x32 is read from field 2. A single usage that covers several fields gives its first
    // one.
    const uint32_t field = where.firstField + (cap.isRange ? usage - cap.usageMin : 0);
    return ReadFieldBits(collection_.items[where.itemIndex], field, report);
}

HidPStatus HidPreparsedData::GetUsageValue(HidReportType type, uint16_t usagePage,
                                           uint16_t linkCollection, uint16_t usage, uint32_t& value,
                                           std::span<const uint8_t> report) const {
    size_t capIndex = 0;
    const HidPStatus status = FindValue(type, usagePage, linkCollection, usage, report, capIndex);
    if (status != HidPStatus::Success) {
        return status;
    }
    value = ReadValueBits(type, capIndex, usage, report);
    return HidPStatus::Success;
}

HidPStatus HidPreparsedData::GetScaledUsageValue(HidReportType type, uint16_t usagePage,
                                                 uint16_t linkCollection, uint16_t usage,
                                                 int32_t& value,
                                                 std::span<const uint8_t> report) const {
    size_t capIndex = 0;
    const HidPStatus status = FindValue(type, usagePage, linkCollection, usage, report, capIndex);
    if (status != HidPStatus::Success) {
        return status;
    }
    const HidValueCaps& cap = Of(type).values[capIndex];
    // An equal minimum and maximum is refused too, since their difference is the divisor below.
    if (cap.logicalMin >= cap.logicalMax) {
        return HidPStatus::BadLogPhyValues;
    }
    const uint32_t bits = ReadValueBits(type, capIndex, usage, report);
    const int64_t logical = ToLogical(bits, cap.bitSize, cap.logicalMin < 0);
    if (logical < cap.logicalMin || logical > cap.logicalMax) {
        // A 4-bit field with logical range 0 to 7 that holds 15 gives Null if the item declares a
        // null state, and ValueOutOfRange otherwise.
        return cap.hasNull ? HidPStatus::Null : HidPStatus::ValueOutOfRange;
    }
    int64_t physicalMin = cap.physicalMin;
    int64_t physicalMax = cap.physicalMax;
    // Both physical limits at 0 mean none were declared. Taking the logical limits makes the
    // scaling below return the logical value unchanged.
    if (physicalMin == 0 && physicalMax == 0) {
        physicalMin = cap.logicalMin;
        physicalMax = cap.logicalMax;
    }
    if (physicalMin >= physicalMax) {
        return HidPStatus::BadLogPhyValues;
    }
    // With logical 0 to 255 and physical 0 to 100, a field of 128 gives 12800 / 255 = 50, the
    // fraction being dropped. The logical maximum is widened first because the difference of two
    // int32_t limits may not fit in 32 bits.
    const int64_t scaled = (logical - cap.logicalMin) * (physicalMax - physicalMin) /
                               (int64_t{cap.logicalMax} - cap.logicalMin) +
                           physicalMin;
    value = static_cast<int32_t>(scaled);
    return HidPStatus::Success;
}

}  // namespace platform::hid
