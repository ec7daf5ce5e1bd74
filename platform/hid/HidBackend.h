#pragma once
// The one contract every HID backend keeps (hidraw for real devices, the emulator for devices
// hosted by devsim, and devsim's in-process host for unit tests). A backend sees whole
// interfaces (one report descriptor each); splitting them into top-level collections,
// building paths, filtering and padding reports, time-outs and stops are done once above it,
// in HidDevice and HidEnumeration, so every backend behaves alike.
//
// Reports cross this contract with the report-id byte first, 0 when the descriptor declares
// no report ids, in both directions.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid/HidTypes.h"

namespace platform {
class Event;
}

namespace platform::hid {

// One interface as a backend lists it.
struct HidInterfaceRecord {
    std::string instanceId;  // unique to one connection; [a-z0-9&_.]+
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    int interfaceNumber = -1;  // -1 when the device is not composite (no "&mi_" part)
    uint64_t sortKey = 0;      // listings are ordered by it, then by collection
    std::vector<uint8_t> reportDescriptor;
};

// How long a transfer may wait: the caller's time-out (-1: none) on the clock in force, the
// caller's stop event and the handle's closing event (either may be null).
struct HidWait {
    int timeoutMs = -1;
    Event* stop = nullptr;
    Event* closing = nullptr;
};

// One opened interface. Calls may come from several threads at once; Close may come while
// another call waits and must wake it (the closing event of its HidWait is set first).
class IHidTransport {
public:
    using InputSink = std::function<void(std::span<const uint8_t> report)>;
    using GoneSink = std::function<void()>;

    virtual ~IHidTransport() = default;

    // Starts delivering input reports to `input` on a backend thread, in arrival order;
    // `gone` runs once when the device goes away. Called at most once, before any transfer.
    virtual bool StartInput(InputSink input, GoneSink gone) = 0;

    // An output report (interrupt or control transfer, as the backend has it).
    [[nodiscard]] virtual HidTransferStatus WriteOutput(std::span<const uint8_t> report,
                                                        const HidWait& wait) = 0;
    [[nodiscard]] virtual HidTransferStatus SetFeature(std::span<const uint8_t> report,
                                                       const HidWait& wait) = 0;
    // Reads feature report `reportId` of `length` bytes (id byte included) into `report`.
    [[nodiscard]] virtual HidTransferStatus GetFeature(uint8_t reportId, size_t length,
                                                       std::vector<uint8_t>& report,
                                                       const HidWait& wait) = 0;

    // Stops input delivery; once it returns no sink runs again. Idempotent.
    virtual void Close() = 0;
};

class IHidBackend {
public:
    virtual ~IHidBackend() = default;

    virtual std::string_view Name() const = 0;

    // Every present interface. False when the listing itself failed (not for zero devices).
    [[nodiscard]] virtual bool ListInterfaces(std::vector<HidInterfaceRecord>& out) = 0;

    // The record of one instance while that same connection is present; false once it is gone.
    [[nodiscard]] virtual bool DescribeInterface(std::string_view instanceId,
                                                 HidInterfaceRecord& out) = 0;

    // Opens a described interface for transfers; null when it cannot be opened (gone, or
    // refused by the system), and then the reason may be told with SetHidOpenFailure on the
    // calling thread (untold: Failed). `usesReportIds` tells whether reports carry their id on
    // the wire.
    [[nodiscard]] virtual std::unique_ptr<IHidTransport> OpenInterface(
        const HidInterfaceRecord& record, HidAccess access, bool usesReportIds) = 0;
    // A number that changes whenever interfaces may have come or gone since the last call, so
    // a poller can skip listing while it stays the same. A backend without plug notifications
    // answers a new number on every call (callers then list every time).
    [[nodiscard]] virtual uint64_t HotplugGeneration();

private:
    std::atomic<uint64_t> unnotifiedGeneration_{0};
};

// Why the OpenInterface running on this thread returns null (HidDevice::Open hands it on).
void SetHidOpenFailure(HidOpenFailure failure);

// The backend every program uses: the one a test installed, else the one HID_BACKEND names
// ("emulator": the devsim socket; unset or "hidraw": hidraw). Never null; an unknown name
// gives a backend whose listing fails.
std::shared_ptr<IHidBackend> CurrentHidBackend();

// The hot-plug generation of the backend in force (IHidBackend::HotplugGeneration).
[[nodiscard]] uint64_t HidHotplugGeneration();

// Installs a backend for the lifetime of this object (tests and devsim's in-process host).
// Handles opened before keep the backend they were opened on.
class ScopedHidBackendOverride {
public:
    explicit ScopedHidBackendOverride(std::shared_ptr<IHidBackend> backend);
    ~ScopedHidBackendOverride();
    ScopedHidBackendOverride(const ScopedHidBackendOverride&) = delete;
    ScopedHidBackendOverride& operator=(const ScopedHidBackendOverride&) = delete;

private:
    std::shared_ptr<IHidBackend> previous_;
};

}  // namespace platform::hid
