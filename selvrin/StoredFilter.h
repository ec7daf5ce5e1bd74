#pragma once
// The library's stored filter: the filter mode byte and the last device constraint given. Each
// update endpoint takes its own copy when it is created.

#include <cstdint>

#include "common/DeviceConstraint.h"

#pragma pack(push, 1)
struct StoredFilter {
    uint8_t filterMode;  // non-zero: resolve report ids and lengths from the interface
    DeviceConstraint constraint;
};
#pragma pack(pop)

static_assert(sizeof(StoredFilter) == 190, "StoredFilter is 190 packed bytes");
