#pragma once
// Faults a scenario injects into a vendor-protocol model's answers: no reply, a late reply, a
// reply to another command first, a broken checksum or CRC, a failure status, a reply cut
// short, an unplug between the request and its reply, and an unplug after N exchanges. Rules are checked in the order added; the first that applies to an
// exchange decides it. Not thread-safe: the host serialises exchanges.

#include <cstdint>
#include <optional>
#include <vector>

#include "devsim/models/vendor/VendorWire.h"

namespace devsim {

enum class VendorFault {
    NoReply,       // the request is taken, nothing comes back
    LateReply,     // the reply comes back after delayMs
    ForeignReply,  // foreignReplies replies of another command come first, then the real one
    BadIntegrity,  // the reply's checksum (or, for a receiver light frame, CRC) is wrong
    StatusFF,      // the reply carries status 0xFF
    StatusFE,      // the reply carries status 0xFE
    ShortReply,    // only the first shortBytes bytes of the reply go out
    UnplugBeforeReply,  // the device takes the request, then is unplugged before it answers
};

struct VendorFaultRule {
    VendorFault fault = VendorFault::NoReply;
    int command = -1;        // the command byte it applies to; -1 any
    int skip = 0;            // matching exchanges that pass untouched first
    int count = 1;           // matching exchanges it then affects; -1 every one
    uint32_t delayMs = 0;    // LateReply
    int foreignReplies = 1;  // ForeignReply
    int shortBytes = 8;      // ShortReply: 1 to 63; 8 keeps the header up to the status byte
};

// One report the model sends back, after delayMs on the host's clock: the first `bytes`
// bytes of the frame.
struct ScheduledReply {
    VendorFrame frame;
    uint32_t delayMs = 0;
    size_t bytes = kVendorFrameBytes;
};

class VendorFaultPlan {
public:
    void Add(const VendorFaultRule& rule) { rules_.push_back({rule, rule.skip, rule.count}); }
    // After this many exchanges the device unplugs itself (0: never).
    void SetUnplugAfter(int exchanges) { unplugAfter_ = exchanges; }
    void Clear();

    // Turns the model's answer to one request into what goes back on the wire, and counts the
    // exchange. crcIntegrity: the reply carries a CRC (a light frame through the receiver).
    std::vector<ScheduledReply> Apply(uint8_t requestCommand, const VendorFrame& answer,
                                      bool crcIntegrity);
    // True once the exchanges set by SetUnplugAfter have been made, or once an
    // UnplugBeforeReply rule has taken a request.
    bool ShouldUnplug() const {
        return unplugNow_ || (unplugAfter_ > 0 && exchanges_ >= unplugAfter_);
    }
    int Exchanges() const { return exchanges_; }

private:
    struct Active {
        VendorFaultRule rule;
        int skipLeft;
        int countLeft;
    };
    std::vector<Active> rules_;
    int unplugAfter_ = 0;
    int exchanges_ = 0;
    bool unplugNow_ = false;
};

}  // namespace devsim
