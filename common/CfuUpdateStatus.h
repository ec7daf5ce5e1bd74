#pragma once
// What the update library reports to its status callback during an update, by value.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct CfuUpdateStatus {
    uint8_t percent;  // 0 to 100
    uint32_t status;  // a CfuResult; 0 while nothing has failed
};
#pragma pack(pop)

static_assert(sizeof(CfuUpdateStatus) == 5, "CfuUpdateStatus is 5 packed bytes");
static_assert(offsetof(CfuUpdateStatus, status) == 1);

// Called on the thread that runs the update (never from a library thread), with the endpoint
// handle and the current status.
extern "C" {
typedef void (*CfuUpdateStatusCallback)(int handle, CfuUpdateStatus status);
}
