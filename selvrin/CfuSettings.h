#pragma once
// The library's process-wide CFU settings: the CFU mode stored by ZTQCFUInit and the update
// configuration stored by ZTQCFUSetUpdateConfig. Written by the caller's thread between updates
// and read by the update on that same thread.

#include "common/CfuUpdateConfig.h"

// The mode before the first ZTQCFUInit.
constexpr int kCfuModeUninitialised = -1;

int GetCfuMode();
void SetCfuMode(int mode);

CfuUpdateConfig GetCfuUpdateConfig();
void SetCfuUpdateConfig(const CfuUpdateConfig& config);

// Sends of one offer or content packet: 20 under mode 0, 10 under any other mode.
int GetCfuTryCount();
// The wait for one offer or content response: 2000 ms with the long wait switched on, else 200.
int GetCfuResponseTimeoutMs();
