#pragma once
// Where the read thread leaves the CFU responses for the thread that runs the update. The read
// thread stores a response under the lock and then sets the auto-reset event; the update
// clears the slot before each send and reads it only after its wait on the event succeeded.
//
// Content answers are matched by sequence number, so a late answer to an earlier packet is
// never taken for the answer to the packet in flight.

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/base/Event.h"

class CfuResponseSlot {
public:
    enum class ContentWait { Answered, TimedOut, StaleOnly };

    // The report ids of the offer and content responses; -1 matches nothing. Any thread.
    void SetReportIds(int offerResponseId, int contentResponseId);

    // An input report from the read thread (byte 0 its id). Reports of other ids, and
    // responses too short for the fields read, are ignored.
    void OnReport(const uint8_t* bytes, uint16_t length);

    // Forgets every stored response and the event's signal; called before each send.
    void Clear();
    // Waits up to timeoutMs (on the clock in force) for an offer response: true with its status.
    bool WaitOffer(int timeoutMs, int& status);
    // Waits up to timeoutMs for the content response of `sequence`: Answered with its status;
    // StaleOnly when only answers for other packets came; TimedOut when none came.
    ContentWait WaitContent(uint16_t sequence, int timeoutMs, uint8_t& status);

private:
    struct ContentResponse {
        uint16_t sequence;
        uint8_t status;
    };

    std::mutex lock_;
    platform::Event arrived_{platform::Event::Reset::Auto};
    int offerResponseId_ = -1;                      // guarded by lock_
    int contentResponseId_ = -1;                    // guarded by lock_
    bool hasOfferResponse_ = false;                 // guarded by lock_
    int offerStatus_ = 0;                           // guarded by lock_
    std::deque<ContentResponse> contentResponses_;  // guarded by lock_
};
