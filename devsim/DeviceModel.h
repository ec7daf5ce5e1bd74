#pragma once
// The base of every emulated device. A model is one USB device: its ids, its HID interfaces
// (number and report descriptor each) and its answers to the traffic of those interfaces.
// The host calls the On... callbacks one at a time per device (never two at once for one
// model), on the thread of the transfer that caused them. Reports carry the report id in
// byte 0, 0 when the interface declares none, in both directions.
//
// To write a model: derive from DeviceModel, answer Identity() and Interfaces(), override the
// callbacks the device needs, and send input reports with SendInputReport (from a callback or
// from any other thread). Faults are a model's own behaviour: no reply, a late one, a wrong
// status, or RequestUnplug.

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace devsim {

class DeviceHost;

struct ModelIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;  // bcdDevice
};

struct ModelInterface {
    int interfaceNumber = 0;
    std::vector<uint8_t> reportDescriptor;
};

class DeviceModel {
public:
    virtual ~DeviceModel();

    virtual ModelIdentity Identity() const = 0;
    // Read once at plug time; fixed while plugged. A device with more than one interface
    // lists with "&mi_" parts, as a composite USB device does.
    virtual std::vector<ModelInterface> Interfaces() const = 0;

    // An output report written by the host (interrupt or control road alike).
    virtual void OnOutputReport(int interfaceNumber, std::span<const uint8_t> report);
    // True when the device accepts the feature report.
    virtual bool OnSetFeature(int interfaceNumber, std::span<const uint8_t> report);
    // True with `report` filled (byte 0 the id) when the device answers.
    virtual bool OnGetFeature(int interfaceNumber, uint8_t reportId, std::vector<uint8_t>& report);
    virtual void OnPlugged() {}
    virtual void OnUnplugged() {}

    bool IsPlugged() const;
    // The connection serial of the current plug-in (0 while unplugged).
    uint32_t ConnectionSerial() const;

protected:
    // Delivers an input report to every handle open on the interface. Any thread.
    void SendInputReport(int interfaceNumber, std::span<const uint8_t> report);
    // Unplugs this device, after the callback that asks has returned.
    void RequestUnplug();

private:
    friend class DeviceHost;
    mutable std::mutex linkLock_;
    DeviceHost* host_ = nullptr;  // guarded by linkLock_
    uint32_t serial_ = 0;         // guarded by linkLock_
};

}  // namespace devsim
