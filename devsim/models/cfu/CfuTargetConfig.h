#pragma once
// What a scenario says about one emulated CFU update target: its identity, the firmware it
// runs, and the faults it injects.

#include <cstdint>
#include <vector>

namespace devsim {

// How the target answers an offer (the CFU offer response status values).
enum class CfuOfferAnswer : uint8_t {
    Skip = 0,
    Accept = 1,
    Reject = 2,
    Busy = 3,
    CommandReady = 4,
    NotSupported = 0xFF,
};

struct CfuTargetConfig {
    uint16_t vendorId = 0x320F;
    uint16_t productId = 0x2289;
    uint16_t usagePage = 0xFF0B;  // of the CFU collection
    uint16_t usage = 0x0104;

    uint32_t firmwareVersion = 0x01000000;
    int bank = 0;  // the bank the firmware runs from, 0 or 1
    uint8_t componentId = 0x20;
    uint8_t role = 0;
    // The component count the version report states; at most 7 entries fit in the report.
    int componentCount = 1;

    // The first this many offers are lost on the way: no effect, no answer.
    int silentOffers = 0;
    // Answers to the offers in the order they arrive; the last one repeats. Empty: the target
    // checks the offer itself (bank and version) and accepts a fitting one.
    std::vector<CfuOfferAnswer> offerAnswers;
    // Content records (by sequence number) answered with failStatus instead of success; -1 in
    // the list stands for the last-block record.
    std::vector<int> failRecords;
    uint8_t failStatus = 0x01;  // CFU content status: 1 prepare error, 2 write error, ...
    // From this sequence number on, each content response carries the answer to the record
    // before (a late acknowledgement, one behind); -1 never.
    int lateAckFrom = -1;
    // The record count (over the target's life) at which the target unplugs itself, once; -1
    // never. The record that reaches it is answered first.
    int unplugAfterRecords = -1;
    // The record count at which the target stops answering, once: from the next report on it
    // takes nothing and answers nothing until an offer arrives, which it answers as usual.
    // -1 never.
    int stopRepliesAfterRecords = -1;
    // The record count at which the firmware restarts, once: it forgets the accepted offer and
    // its place in the records and keeps running the firmware it ran, so later content is
    // answered as content without an offer. The record that reaches it is answered first.
    // -1 never.
    int resetAfterRecords = -1;
    // Content records the target leaves unanswered (by sequence number).
    std::vector<int> silentRecords;
    // Content records (by sequence number) answered, every time they come, with success for
    // the sequence number after theirs, and not taken.
    std::vector<int> wrongSequenceRecords;
};

}  // namespace devsim
