#pragma once
// A vendor-protocol device as its firmware keeps it: the memory areas each command reads or
// writes, the power record, the session and host-lighting flags. It answers every well-formed
// report: status 0 on success, 0xFF for a bad checksum or a command this model does not know,
// 0xFE for a length or offset outside the area addressed. Not thread-safe: the host serialises.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "devsim/models/vendor/IVendorResponder.h"

namespace devsim {

// The initial contents and shape of one model (see VendorDeviceSetups.h for the products).
struct VendorDeviceSetup {
    uint16_t vid = 0;
    uint16_t pid = 0;
    std::array<uint8_t, 36> deviceInfo{};  // byte 5 keys, 6 macro capacity / 128, 7 wireless
    std::vector<uint8_t> profile;          // commands 0x05 / 0x06; byte 0 the active profile
    std::vector<uint8_t> defaultKeys;      // 0x07 (and the start of the key table 0x08 / 0x09)
    std::vector<uint8_t> keyCodes;         // 0x1B: light position per device key
    size_t keyColourBytes = 0;             // 0x0A / 0x0B, one 512-byte area per colour group
    size_t lightFrameBytes = 0;            // 0x12
    size_t shootBytes = 0;                 // 0x17
    std::array<uint8_t, 6> power{};        // 0x1A: PowerStatus
    size_t profileRecordBytes = 0;         // 96 for a mouse: 0x1D reads the active record
    std::set<uint8_t> commands;            // the commands this product answers
};

class VendorDevice final : public IVendorResponder {
public:
    explicit VendorDevice(VendorDeviceSetup setup);

    std::optional<VendorFrame> Answer(std::span<const uint8_t> request) override;

    uint16_t Vid() const { return setup_.vid; }
    uint16_t Pid() const { return setup_.pid; }

    // What the device keeps, for tests and scenarios to read and change (host thread only).
    std::vector<uint8_t>& DeviceInfo() { return info_; }
    std::vector<uint8_t>& Profile() { return areas_[kProfile]; }
    std::vector<uint8_t>& DefaultKeys() { return areas_[kDefaultKeys]; }
    std::vector<uint8_t>& KeyTable() { return areas_[kKeys]; }
    std::vector<uint8_t>& SecondaryKeyTable() { return areas_[kKeys2]; }
    std::vector<uint8_t>& KeyCodes() { return areas_[kKeyCodes]; }
    std::vector<uint8_t>& KeyColours() { return areas_[kKeyColours]; }
    std::vector<uint8_t>& LightFrame() { return areas_[kLightFrame]; }
    std::vector<uint8_t>& MacroBlock() { return areas_[kMacros]; }
    std::vector<uint8_t>& ShootBlock() { return areas_[kShoot]; }
    std::vector<uint8_t>& Power() { return areas_[kPower]; }
    bool IsSessionOpen() const { return sessionOpen_; }
    bool IsHostLightingOn() const { return hostLighting_; }
    // Requests answered so far, per command byte.
    int ExchangeCount(uint8_t command) const;
    int TotalExchanges() const { return total_; }

    // Taken around Answer by each model that hosts this device (a wired and a receiver model
    // may share one), and by tests that look at the memory while traffic runs.
    std::mutex& Lock() { return lock_; }

    // A mouse behind a receiver links only while awake (switched on, not in deep sleep).
    bool IsAwake() const { return awake_.load(); }
    void SetAwake(bool awake) { awake_.store(awake); }

private:
    enum Area {
        kProfile,
        kDefaultKeys,
        kKeys,
        kKeys2,
        kKeyCodes,
        kKeyColours,
        kLightFrame,
        kMacros,
        kShoot,
        kPower,
        kAreaCount
    };
    uint8_t Read(std::vector<uint8_t>& area, const VendorFrame& request, VendorFrame& reply);
    uint8_t Write(std::vector<uint8_t>& area, const VendorFrame& request);
    uint8_t Execute(const VendorFrame& request, VendorFrame& reply);

    std::mutex lock_;
    VendorDeviceSetup setup_;
    std::vector<uint8_t> info_;
    std::array<std::vector<uint8_t>, kAreaCount> areas_;
    bool sessionOpen_ = false;
    bool hostLighting_ = false;
    std::atomic<bool> awake_{true};
    std::map<uint8_t, int> counts_;
    int total_ = 0;
};

}  // namespace devsim
