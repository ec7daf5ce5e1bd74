#pragma once
// The one source of random numbers. Tests install a seeded or scripted source.

#include <cstdint>

namespace platform {

class IRandom {
public:
    virtual ~IRandom() = default;
    // A value in 0..upperBound-1 (0 when upperBound is 0).
    virtual uint32_t Next(uint32_t upperBound) = 0;
};

// A deterministic generator (xorshift) for tests and for the default source.
class SeededRandom final : public IRandom {
public:
    explicit SeededRandom(uint64_t seed);
    uint32_t Next(uint32_t upperBound) override;

private:
    uint64_t state_;
};

// The source in force (seeded from the time at first use unless a test installed another).
IRandom& GetRandom();

class ScopedRandomOverride {
public:
    explicit ScopedRandomOverride(IRandom& random);
    ~ScopedRandomOverride();
    ScopedRandomOverride(const ScopedRandomOverride&) = delete;
    ScopedRandomOverride& operator=(const ScopedRandomOverride&) = delete;

private:
    IRandom* previous_;
};

}  // namespace platform
