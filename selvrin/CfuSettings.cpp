#include "selvrin/CfuSettings.h"

#include <atomic>

namespace {

std::atomic<int> g_cfuMode{kCfuModeUninitialised};
std::atomic<uint32_t> g_updateConfig{0};  // the four bytes of CfuUpdateConfig in memory order

}  // namespace

int GetCfuMode() {
    return g_cfuMode.load();
}

void SetCfuMode(int mode) {
    g_cfuMode.store(mode);
}

CfuUpdateConfig GetCfuUpdateConfig() {
    const uint32_t packed = g_updateConfig.load();
    CfuUpdateConfig config{};
    config.forceImmediateReset = static_cast<uint8_t>(packed);
    config.forceIgnoreVersion = static_cast<uint8_t>(packed >> 8);
    config.offerByte10Bit2 = static_cast<uint8_t>(packed >> 16);
    config.longResponseWait = static_cast<uint8_t>(packed >> 24);
    return config;
}

void SetCfuUpdateConfig(const CfuUpdateConfig& config) {
    g_updateConfig.store(
        uint32_t{config.forceImmediateReset} | (uint32_t{config.forceIgnoreVersion} << 8) |
        (uint32_t{config.offerByte10Bit2} << 16) | (uint32_t{config.longResponseWait} << 24));
}

int GetCfuTryCount() {
    return GetCfuMode() == 0 ? 20 : 10;
}

int GetCfuResponseTimeoutMs() {
    return GetCfuUpdateConfig().longResponseWait != 0 ? 2000 : 200;
}
