#pragma once
// The receiver power option: one program-wide value (0 at start) that the mouse page's power
// setting changes and that every link query carries to the receiver in byte 4.

#include <cstdint>

void SetReceiverPowerOption(int32_t option);
int32_t GetReceiverPowerOption();
