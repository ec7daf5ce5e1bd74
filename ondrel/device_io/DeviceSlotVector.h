#pragma once
// The main window's slot vector: one DeviceSlot per supported-interface row, in row order, so
// a slot index is also the row index. The capture thread claims and clears slots; the UI thread
// reads them. Every access takes the vector's lock, and nothing here calls out while holding
// it, so a reader on the UI thread never waits for more than a copy.

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "ondrel/device_io/DeviceSlot.h"

class DeviceSlotVector {
public:
    // Slots with the identity and partner fields of `rows`, all free.
    explicit DeviceSlotVector(std::span<const DeviceSlot> rows);
    DeviceSlotVector(const DeviceSlotVector&) = delete;
    DeviceSlotVector& operator=(const DeviceSlotVector&) = delete;

    size_t Size() const { return size_; }
    // A copy of slot `index`; a default slot when the index is out of range.
    DeviceSlot Get(size_t index) const;
    bool IsPresent(size_t index) const;

    // True when no slot is free (free: not present and no path).
    bool AllSlotsTaken() const;
    // True when `probe` (vid, pid, collection and interface number filled) may be claimed: a
    // matching free slot exists and, for a receiver slot whose two wired partners are both
    // present, the walk stops with false.
    bool FindFreeSlot(const DeviceSlot& probe) const;
    // Completes `probe` (kind, mode) from the first row with its six identity fields and claims
    // the first free slot with the same fields for the probe's path. False when none.
    bool ClaimSlot(DeviceSlot& probe, int& index);
    // Frees slot `index` when it still holds `path`; false otherwise (cleared already, or
    // claimed again for another connection).
    bool ClearSlot(size_t index, const std::wstring& path);
    // Index and path of every present slot, in index order.
    std::vector<std::pair<size_t, std::wstring>> PresentSlots() const;

private:
    static bool IsFree(const DeviceSlot& slot) { return !slot.present && slot.devicePath.empty(); }
    bool HoldsPath(const std::wstring& path) const;

    const size_t size_;
    mutable std::mutex lock_;
    std::vector<DeviceSlot> slots_;  // guarded by lock_
};
