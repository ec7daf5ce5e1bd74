#pragma once
// One opened HID collection shared by every exchanging endpoint of this process that opened the
// same path with the same access, and the turn that lets one exchange at a time run on it.
//
// A vendor exchange is a request out and its reply back on one collection. Every handle open
// on a collection gets its own copy of each input report, so two handles on one path (a device
// page's command channel and the receiver poll's channel on the receiver's vendor collection,
// say) each see the other's replies, and a reply read by the wrong sender is lost to its own.
// With one handle per path and one exchange in flight on it, the reply the exchange reads is
// its own: the turn is held from the request's write to the last read of its reply.
//
// A share that is not registered (CHidEndpoint's default) wraps a handle of its own; input
// reports read by a worker thread keep the hidraw manner of one copy per opener that way.
//
// Threads: any. The handle is closed when the last endpoint lets go of the share; an endpoint
// lets go only once its own transfers have ended, so no transfer is ever cut off by another
// endpoint's close.

#include <atomic>
#include <memory>
#include <string>

#include "platform/base/Event.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidTypes.h"

class CHidPathShare {
public:
    // The share of `path` opened with `access`. Registered: the one this process has open for
    // that path and access, else a new one that others will find; unregistered: always a new
    // one. Null when the collection does not open.
    static std::shared_ptr<CHidPathShare> Open(const std::string& path,
                                               platform::hid::HidAccess access, bool registered);

    ~CHidPathShare();
    CHidPathShare(const CHidPathShare&) = delete;
    CHidPathShare& operator=(const CHidPathShare&) = delete;

    const std::shared_ptr<platform::hid::HidDevice>& Device() const { return device_; }

    // Waits for the path's turn without a time-out: the exchange ahead ends within its own
    // transfer time-outs. True once the turn is this caller's (it ends with EndExchange); false,
    // without the turn, as soon as `stop` is set. The stop is left set.
    bool BeginExchange(platform::Event& stop);
    void EndExchange();
    // Exchanges waiting for their turn right now (the one holding it not counted).
    int WaitingExchanges() const;

private:
    CHidPathShare(std::shared_ptr<platform::hid::HidDevice> device, std::string path,
                  platform::hid::HidAccess access, bool registered);

    std::shared_ptr<platform::hid::HidDevice> device_;
    std::string path_;
    platform::hid::HidAccess access_;
    bool registered_;
    platform::Event free_{platform::Event::Reset::Auto, true};
    std::atomic<int> waiting_{0};
};
