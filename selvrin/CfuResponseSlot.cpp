#include "selvrin/CfuResponseSlot.h"

#include "platform/base/Clock.h"
#include "selvrin/LittleEndian.h"

namespace {

// Offer response (CFU FW_UPDATE_OFFER_RESPONSE in its input report): status at byte 13.
constexpr size_t kOfferStatusByte = 13;
// Content response (CFU FW_UPDATE_CONTENT_RESPONSE): sequence number at bytes 1-2, status at 5.
constexpr size_t kContentSequenceByte = 1;
constexpr size_t kContentStatusByte = 5;
// Content answers kept while the update has not read them; the oldest go first.
constexpr size_t kMaxQueuedContentResponses = 32;

// What is left of a wait; 0 once the deadline has passed (a response already there still
// counts then).
int RemainingMs(platform::IClock& clock, uint64_t deadlineMs) {
    const uint64_t now = clock.NowMs();
    return now >= deadlineMs ? 0 : static_cast<int>(deadlineMs - now);
}

}  // namespace

void CfuResponseSlot::SetReportIds(int offerResponseId, int contentResponseId) {
    std::lock_guard<std::mutex> lock(lock_);
    offerResponseId_ = offerResponseId;
    contentResponseId_ = contentResponseId;
}

void CfuResponseSlot::OnReport(const uint8_t* bytes, uint16_t length) {
    if (length == 0 || bytes == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (bytes[0] == offerResponseId_) {
            if (length <= kOfferStatusByte) {
                return;
            }
            offerStatus_ = bytes[kOfferStatusByte];
            hasOfferResponse_ = true;
        } else if (bytes[0] == contentResponseId_) {
            if (length <= kContentStatusByte) {
                return;
            }
            if (contentResponses_.size() >= kMaxQueuedContentResponses) {
                contentResponses_.pop_front();
            }
            contentResponses_.push_back(
                {ReadU16Le(&bytes[kContentSequenceByte]), bytes[kContentStatusByte]});
        } else {
            return;
        }
    }
    arrived_.Set();
}

void CfuResponseSlot::Clear() {
    std::lock_guard<std::mutex> lock(lock_);
    hasOfferResponse_ = false;
    contentResponses_.clear();
    arrived_.ResetEvent();
}

bool CfuResponseSlot::WaitOffer(int timeoutMs, int& status) {
    platform::IClock& clock = platform::GetClock();
    const uint64_t deadline = clock.NowMs() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        if (arrived_.Wait(RemainingMs(clock, deadline)) != platform::WaitResult::Signaled) {
            return false;
        }
        std::lock_guard<std::mutex> lock(lock_);
        if (hasOfferResponse_) {
            hasOfferResponse_ = false;
            status = offerStatus_;
            return true;
        }
    }
}

CfuResponseSlot::ContentWait CfuResponseSlot::WaitContent(uint16_t sequence, int timeoutMs,
                                                          uint8_t& status) {
    platform::IClock& clock = platform::GetClock();
    const uint64_t deadline = clock.NowMs() + static_cast<uint64_t>(timeoutMs);
    bool sawStale = false;
    for (;;) {
        if (arrived_.Wait(RemainingMs(clock, deadline)) != platform::WaitResult::Signaled) {
            return sawStale ? ContentWait::StaleOnly : ContentWait::TimedOut;
        }
        std::lock_guard<std::mutex> lock(lock_);
        while (!contentResponses_.empty()) {
            const ContentResponse response = contentResponses_.front();
            contentResponses_.pop_front();
            // An answer for another packet (a late one for the packet before) says nothing
            // about this one: the wait goes on within this try.
            if (response.sequence != sequence) {
                sawStale = true;
                continue;
            }
            status = response.status;
            return ContentWait::Answered;
        }
    }
}
