/*
 * Hands out random numbers from a shared, locked generator unless an override is installed.
 * GetRandom reads the override pointer on each call, so a reference obtained earlier keeps its old
 * source.
 */
#include "platform/base/Random.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {
namespace {

std::atomic<IRandom*> g_override{nullptr};

// The default source is shared by every thread, so it is locked.
class LockedRandom final : public IRandom {
public:
    LockedRandom()
        : inner_(static_cast<uint64_t>(
              std::chrono::steady_clock::now().time_since_epoch().count())) {}
    uint32_t Next(uint32_t upperBound) override {
        std::lock_guard<std::mutex> guard(lock_);
        return inner_.Next(upperBound);
    }

private:
    std::mutex lock_;
    SeededRandom inner_;
};

}  // namespace

// A zero state would stay zero under the shifts and XORs of Next, so seed 0 is replaced.
SeededRandom::SeededRandom(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}

uint32_t SeededRandom::Next(uint32_t upperBound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return upperBound ? static_cast<uint32_t>(state_ % upperBound) : 0;
}

IRandom& GetRandom() {
    static LockedRandom shared;
    IRandom* current = g_override.load();
    return current ? *current : shared;
}

ScopedRandomOverride::ScopedRandomOverride(IRandom& random)
    : previous_(g_override.exchange(&random)) {}

// Puts back what was in force before, so nested overrides must end in reverse order.
ScopedRandomOverride::~ScopedRandomOverride() { g_override.store(previous_); }

}  // namespace platform
