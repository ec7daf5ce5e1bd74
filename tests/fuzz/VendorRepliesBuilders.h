#pragma once
// The command builders the vendor-reply fuzz target drives, in order: shared with the program
// that records its seeds, so a seed's script lines up with the requests it answers.

#include <array>
#include <cstdint>
#include <vector>

#include "ondrel/device_io/HidCommandChannel.h"

inline void RunEveryBuilder(CHidCommandChannel& channel) {
    std::vector<uint8_t> buffer(600, 0);
    const std::vector<uint8_t> data(600, 0x5A);
    std::array<uint8_t, 36> info{};
    std::array<uint8_t, 3> stage{};
    (void)channel.BeginSession();
    (void)channel.ReadDeviceInfo(info);
    (void)channel.ReadProfile(buffer, 96, 128);
    (void)channel.WriteProfile(data, 96, 128);
    (void)channel.SetBlockSize(510);
    (void)channel.ReadDefaultKeyTable(buffer);
    (void)channel.ReadKeyTable(buffer, 0);
    (void)channel.WriteKeyTable(data, 0);
    (void)channel.WriteSecondaryKeyTable(data, 0);
    (void)channel.ReadKeyColors(buffer, 60, 2, 3);
    (void)channel.WriteKeyColors(data, 60, 2, 3);
    (void)channel.WriteLightFrame(data, 100);
    (void)channel.WriteMacroData(data, 70);
    (void)channel.WriteShootData(data, 100);
    (void)channel.ReadPowerState(buffer, 6, 0);
    (void)channel.ReadKeyCodes(buffer);
    (void)channel.EnableHostLighting();
    (void)channel.ReadActiveStage(stage, 0);
    (void)channel.QueryLinkState();
    (void)channel.QueryReceiverClass();
    (void)channel.EndSession(1);
}
