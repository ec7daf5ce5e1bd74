/*
 * Tracks which supported interfaces are claimed, and by which connection, in slots guarded by one
 * mutex. A probe is first tested with FindFreeSlot, which needs no usage fields and applies the
 * receiver rule, then taken with ClaimSlot, which needs the usages and does not apply that rule.
 * PresentSlots gives index and path pairs that ClearSlot accepts to free a slot again. The lock is
 * released between these calls, so ClaimSlot and ClearSlot check the state afresh.
 */
#include "ondrel/device_io/DeviceSlotVector.h"

#include "ondrel/device_io/SupportedDeviceTable.h"

namespace {

bool SameInterface(const DeviceSlot& a, const DeviceSlot& b) {
    return a.vid == b.vid && a.pid == b.pid && a.collection == b.collection &&
           a.interfaceNumber == b.interfaceNumber;
}

bool SameCollection(const DeviceSlot& a, const DeviceSlot& b) {
    return SameInterface(a, b) && a.usagePage == b.usagePage && a.usage == b.usage;
}

// The rows of the two receivers: while both wired partners are present they are not claimed.
bool IsReceiverRow(size_t index) {
    // These are positions in the supported-interface table, so reordering that table requires
    // changing them too.
    return index == 6 || index == 7 || index == 10 || index == 11;
}

}  // namespace

// Whatever presence or path the given rows carry is wiped. The size is fixed here, which lets
// Size() read it without the lock.
DeviceSlotVector::DeviceSlotVector(std::span<const DeviceSlot> rows)
    : size_(rows.size()), slots_(rows.begin(), rows.end()) {
    for (DeviceSlot& slot : slots_) {
        slot.present = 0;
        slot.devicePath.clear();
    }
}

DeviceSlot DeviceSlotVector::Get(size_t index) const {
    std::lock_guard<std::mutex> guard(lock_);
    return index < slots_.size() ? slots_[index] : DeviceSlot{};
}

bool DeviceSlotVector::IsPresent(size_t index) const {
    std::lock_guard<std::mutex> guard(lock_);
    return index < slots_.size() && slots_[index].present != 0;
}

bool DeviceSlotVector::AllSlotsTaken() const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const DeviceSlot& slot : slots_) {
        if (IsFree(slot)) {
            return false;
        }
    }
    return true;
}

// A true result reserves nothing; another claim may take the slot before the caller does. An
// interface number and collection that fit no supported row are refused before the lock is taken.
bool DeviceSlotVector::FindFreeSlot(const DeviceSlot& probe) const {
    bool known = false;
    for (const DeviceSlot& row : SupportedDeviceTable()) {
        known = known || SameInterface(row, probe);
    }
    if (!known) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (HoldsPath(probe.devicePath)) {
        return false;
    }
    // Must run under lock_. A partner index beyond the vector counts as not taken, so it is never
    // used to read a slot.
    const auto taken = [this](uint16_t index) {
        return index < slots_.size() && slots_[index].present && !slots_[index].devicePath.empty();
    };
    for (size_t index = 0; index < slots_.size(); ++index) {
        const DeviceSlot& slot = slots_[index];
        if (!SameInterface(slot, probe)) {
            continue;
        }
        // Both partner links must be set and both partners present; with one partner gone the
        // receiver row can still be claimed. The return ends the whole walk, so a later matching
        // row is not tried either.
        if (IsReceiverRow(index) && slot.pairFlagA && slot.pairFlagB && taken(slot.pairSlotA) &&
            taken(slot.pairSlotB)) {
            return false;
        }
        if (IsFree(slot)) {
            return true;
        }
    }
    return false;
}

// On failure `index` is left untouched, but the probe's kind and mode may already have been
// overwritten. The claimed slot keeps its own kind and mode; only its presence and path change.
bool DeviceSlotVector::ClaimSlot(DeviceSlot& probe, int& index) {
    bool matched = false;
    for (const DeviceSlot& row : SupportedDeviceTable()) {
        if (SameCollection(row, probe)) {
            probe.kind = row.kind;
            probe.mode = row.mode;
            matched = true;
            break;
        }
    }
    if (!matched) {
        return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (HoldsPath(probe.devicePath)) {
        return false;
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        DeviceSlot& slot = slots_[i];
        // A taken slot is skipped rather than ending the search, so a second connection with the
        // same ids can get a later row.
        if (SameCollection(slot, probe) && IsFree(slot)) {
            slot.present = 1;
            slot.devicePath = probe.devicePath;
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Whether a present slot has the connection already. Two rows with the same ids and collection
// (a product on its cable and through its receiver, when both carry one pair of ids) are told
// apart by their connections: one connection is never claimed twice. Under lock_.
bool DeviceSlotVector::HoldsPath(const std::wstring& path) const {
    if (path.empty()) {
        return false;
    }
    for (const DeviceSlot& slot : slots_) {
        if (slot.present && slot.devicePath == path) {
            return true;
        }
    }
    return false;
}

// The path guards against a late removal: if slot 3 was freed from path A and claimed again for
// path B, clearing 3 with A returns false and leaves B in place.
bool DeviceSlotVector::ClearSlot(size_t index, const std::wstring& path) {
    std::lock_guard<std::mutex> guard(lock_);
    if (index >= slots_.size() || !slots_[index].present || slots_[index].devicePath != path) {
        return false;
    }
    slots_[index].present = 0;
    slots_[index].devicePath.clear();
    return true;
}

// Copies the pairs so the caller can walk them without the lock and call ClearSlot meanwhile; the
// mutex is not recursive.
std::vector<std::pair<size_t, std::wstring>> DeviceSlotVector::PresentSlots() const {
    std::vector<std::pair<size_t, std::wstring>> present;
    std::lock_guard<std::mutex> guard(lock_);
    for (size_t index = 0; index < slots_.size(); ++index) {
        if (slots_[index].present) {
            present.emplace_back(index, slots_[index].devicePath);
        }
    }
    return present;
}
