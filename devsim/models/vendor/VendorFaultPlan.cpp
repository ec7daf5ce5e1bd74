/*
 * Turns the answer a model has computed into the reports that go back to the host, changed by at
 * most one scenario rule. Apply counts the exchange, looks for a rule, then passes on, delays,
 * damages, cuts or drops the answer. The counters it uses up stay in the plan, so a result depends
 * on the exchanges before it; the caller asks ShouldUnplug afterwards.
 */
#include "devsim/models/vendor/VendorFaultPlan.h"

#include <algorithm>

namespace devsim {

// Also restarts the exchange count, so a later SetUnplugAfter counts from zero.
void VendorFaultPlan::Clear() {
    rules_.clear();
    unplugAfter_ = 0;
    exchanges_ = 0;
    unplugNow_ = false;
}

std::vector<ScheduledReply> VendorFaultPlan::Apply(uint8_t requestCommand,
                                                   const VendorFrame& answer, bool crcIntegrity) {
    ++exchanges_;
    const VendorFaultRule* chosen = nullptr;
    for (Active& active : rules_) {
        if (active.countLeft == 0)
            continue;
        if (active.rule.command >= 0 && active.rule.command != requestCommand)
            continue;
        // A rule still skipping leaves the exchange to later rules. With skip 1 and count 2, the
        // first match passes, the second and third are hit, and the fourth finds countLeft 0.
        if (active.skipLeft > 0) {
            --active.skipLeft;
            continue;
        }
        // A count of -1 is not lowered, so the rule stays in force until Clear.
        if (active.countLeft > 0)
            --active.countLeft;
        chosen = &active.rule;
        break;
    }
    VendorFrame reply = answer;
    auto seal = [crcIntegrity](VendorFrame& frame) {
        crcIntegrity ? SealCrc(frame) : SealSum(frame);
    };
    std::vector<ScheduledReply> out;
    if (chosen == nullptr) {
        out.push_back({reply, 0});
        return out;
    }
    switch (chosen->fault) {
        case VendorFault::NoReply:
            return out;
        case VendorFault::LateReply:
            out.push_back({reply, chosen->delayMs});
            return out;
        case VendorFault::ForeignReply:
            for (int i = 0; i < chosen->foreignReplies; ++i) {
                // A stray answer to a light frame (or, for a light frame, to a profile read),
                // numbered in its first payload byte.
                VendorFrame foreign{};
                foreign[0] = kVendorReportId;
                foreign[kCommand] =
                    requestCommand == kOpWriteLightFrame ? kOpReadProfile : kOpWriteLightFrame;
                foreign[kPayload] = static_cast<uint8_t>(i + 1);
                for (size_t b = kPayload + 1; b < kVendorFrameBytes; ++b)
                    foreign[b] = 0xEE;
                seal(foreign);
                out.push_back({foreign, 0});
            }
            out.push_back({reply, 0});
            return out;
        case VendorFault::BadIntegrity:
            seal(reply);
            // Both masks are non-zero, so each byte is sure to differ from the code just sealed.
            reply[kSumLow] ^= 0x5A;
            reply[kSumHigh] ^= 0xA5;
            out.push_back({reply, 0});
            return out;
        case VendorFault::StatusFF:
        case VendorFault::StatusFE:
            reply[kStatus] = chosen->fault == VendorFault::StatusFF ? 0xFF : 0xFE;
            // Sealed after the status change, so the code is computed over the frame as sent.
            seal(reply);
            out.push_back({reply, 0});
            return out;
        case VendorFault::ShortReply: {
            // The cut frame keeps the code sealed over the whole reply, as the firmware
            // computed it before the transfer broke off.
            const int bytes = std::clamp(chosen->shortBytes, 1, int(kVendorFrameBytes) - 1);
            out.push_back({reply, 0, static_cast<size_t>(bytes)});
            return out;
        }
        case VendorFault::UnplugBeforeReply:
            unplugNow_ = true;
            return out;
    }
    return out;
}

}  // namespace devsim
