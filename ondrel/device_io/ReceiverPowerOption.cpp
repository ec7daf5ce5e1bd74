/*
 * Keeps one process-wide integer in an atomic, so threads can set and read it without a lock.
 */
#include "ondrel/device_io/ReceiverPowerOption.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_receiverPowerOption{0};
}

void SetReceiverPowerOption(int32_t option) {
    g_receiverPowerOption.store(option);
}

int32_t GetReceiverPowerOption() {
    return g_receiverPowerOption.load();
}
