#pragma once
// The mouse's 96-byte settings record of one profile slot (commands 0x05 / 0x06 at offset
// slot x 96; byte 0 of slot 0 is the device's active profile index), and its translation to
// and from the profile's records. The page kind (0, 2, 3 or 4) picks the record's variant.
// A record to write starts as a copy of the one last read, so bytes this code does not name
// go back to the device as it sent them.

#include <array>
#include <cstdint>
#include <vector>

#include "ondrel/device_model/DeviceRecords.h"
#include "ondrel/device_model/ProfileRecords.h"

constexpr uint32_t kMouseProfileRecordBytes = 96;
constexpr int kMouseDpiStageCount = 6;
using MouseProfileRecord = std::array<uint8_t, kMouseProfileRecordBytes>;

// Field numbers of MouseSystemSettings that the record carries.
enum MouseSettingField {
    kFieldReportStage = 5,
    kFieldDormancyTime = 6,
    kFieldSilentAltitude = 9,
    kFieldMotionSync = 11,
    kFieldLinearCalibration = 12,
    kFieldKeyDelay = 13,
    kFieldDeepSleepOff = 14,
    kFieldSleepTimeLow = 15,
    kFieldSleepTimeHigh = 16,
    kFieldReportRateUsb = 17,
    kFieldReportRate24G = 18,
};

// What a record says, in the profile's terms.
struct MouseRecordSettings {
    LightInfo light{};                 // bytes 0-2 and 4-7 are read; direction is written only
    MouseSystemSettings settings{};
    std::array<DpiStage, kMouseDpiStageCount> stages{};
    int activeStage = 0;
};

// The record to write: `lastRead` filled from `values`; byte 0 = byte0Value. lightModeCodes
// maps a light mode (position) to the device's code for it; a mode without a code goes as it
// is. Stages beyond values.stageCount keep the bytes last read.
MouseProfileRecord EncodeMouseProfileRecord(const MouseProfileRecord& lastRead, int pageKind,
                                            const std::vector<int>& lightModeCodes,
                                            const MouseRecordSettings& values, int stageCount,
                                            uint8_t byte0Value);

// Decodes a record read from the device into `values`, which holds the page's current values
// on entry (a field the record does not give keeps its value). The record is normalised in
// place for the page kind first (kinds 2 to 4 keep some fields in other bytes), as the page
// keeps it for the next write.
void DecodeMouseProfileRecord(MouseProfileRecord& record, int pageKind,
                              const std::vector<int>& lightModeCodes, MouseRecordSettings& values);

// `light` with the fields a record carries (mode, brightness, speed, colours) taken from
// `fromRecord`; the rest of `light` is kept.
LightInfo WithRecordLight(LightInfo light, const LightInfo& fromRecord);
