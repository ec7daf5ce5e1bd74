#include "ondrel/device_io/HidPathShare.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

using Key = std::pair<std::string, platform::hid::HidAccess>;

// The registered shares by path and access. A share leaves the map only in its destructor, so
// a lookup never drops the last reference (and with it a destructor) under the lock. Both live
// as long as the process, for shares that go while it ends.
std::mutex& RegistryLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<Key, std::weak_ptr<CHidPathShare>>& Registry() {
    static auto* shares = new std::map<Key, std::weak_ptr<CHidPathShare>>;
    return *shares;
}

}  // namespace

CHidPathShare::CHidPathShare(std::shared_ptr<platform::hid::HidDevice> device, std::string path,
                             platform::hid::HidAccess access, bool registered)
    : device_(std::move(device)), path_(std::move(path)), access_(access), registered_(registered) {}

std::shared_ptr<CHidPathShare> CHidPathShare::Open(const std::string& path,
                                                   platform::hid::HidAccess access,
                                                   bool registered) {
    if (!registered) {
        std::shared_ptr<platform::hid::HidDevice> device = platform::hid::HidDevice::Open(path, access);
        return device ? std::shared_ptr<CHidPathShare>(new CHidPathShare(device, path, access, false))
                      : nullptr;
    }
    std::lock_guard<std::mutex> guard(RegistryLock());
    std::weak_ptr<CHidPathShare>& slot = Registry()[Key{path, access}];
    if (std::shared_ptr<CHidPathShare> existing = slot.lock()) {
        return existing;
    }
    std::shared_ptr<platform::hid::HidDevice> device = platform::hid::HidDevice::Open(path, access);
    if (!device) {
        if (slot.expired()) {
            Registry().erase(Key{path, access});
        }
        return nullptr;
    }
    std::shared_ptr<CHidPathShare> share(new CHidPathShare(device, path, access, true));
    slot = share;
    return share;
}

CHidPathShare::~CHidPathShare() {
    if (registered_) {
        std::lock_guard<std::mutex> guard(RegistryLock());
        auto& shares = Registry();
        const auto it = shares.find(Key{path_, access_});
        // A newer share of the path may have taken the slot since this one's last user left.
        if (it != shares.end() && it->second.expired()) {
            shares.erase(it);
        }
    }
    // Wakes whoever still reads from a copy of the handle (an input thread of an unregistered
    // share) and waits until nothing uses it.
    if (device_) {
        device_->Close();
    }
}

bool CHidPathShare::BeginExchange(platform::Event& stop) {
    ++waiting_;
    // The stop comes first: a stop set while the turn is free still wins, and the free signal
    // stays for the next exchange.
    const int woken = platform::WaitForAnyEvent({&stop, &free_}, platform::kInfinite);
    --waiting_;
    return woken == 1;
}

void CHidPathShare::EndExchange() { free_.Set(); }

int CHidPathShare::WaitingExchanges() const { return waiting_.load(); }
