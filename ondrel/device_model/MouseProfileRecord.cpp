/*
 * Converts between the mouse settings and the byte record the device stores. Some bytes change
 * their meaning or place with the page kind, so encoding and decoding must be given the same kind
 * and the same list of light mode codes. Encoding starts from the last record read, which
 * preserves the bytes it does not set. Decoding first rearranges the record in place to one common
 * layout and then fills the values from it. WithRecordLight merges the decoded light into an
 * existing one.
 */
#include "ondrel/device_model/MouseProfileRecord.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte positions in the record.
enum : size_t {
    kActiveProfile = 0,
    kLightMode = 1,
    kBrightness = 2,
    kSpeed = 3,
    kDirection = 4,
    kMultiColor = 5,
    kRed = 6,
    kGreen = 7,
    kBlue = 8,
    kZero9 = 9,
    kByte10 = 10,
    kByte11 = 11,
    kActiveStage = 12,
    kSilentAltitude = 13,
    kStages = 14,
    kSleepDelay = 68,
    kDeepSleepDelay = 70,
    kKeyDelay = 72,
    kMotionSync = 74,
    kByte75 = 75,
    kByte76 = 76,
    kByte77 = 77,
    kFixedTail = 78,
    kDeepSleepOff = 93,
    kReport24G = 94,
    kReportUsb = 95,
};

constexpr uint8_t kFixedTailBytes[15] = {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00,
                                         0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
static_assert(kFixedTail + sizeof(kFixedTailBytes) == kDeepSleepOff);

// Dormancy choices 1 to 6 as seconds of sleep delay.
constexpr uint16_t kDormancySeconds[6] = {180, 240, 300, 600, 900, 1200};
// The key delay choices 0 to 5 as the device's codes.
constexpr uint8_t kKeyDelayCodes[6] = {0, 1, 3, 5, 7, 9};
constexpr uint16_t kKind2DeepSleepDelay = 600;
constexpr uint16_t kKind34SleepDelay = 60;
constexpr size_t kLightModeLimit = 12;  // modes from 12 up count as 0

uint8_t Low(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }

// Low byte first: 600 is 0x0258 and is stored as 0x58, 0x02.
void PutU16(MouseProfileRecord& record, size_t at, uint16_t value) {
    record[at] = Low(value);
    record[at + 1] = Low(value >> 8);
}

bool IsKind234(int kind) { return kind == 2 || kind == 3 || kind == 4; }

// A dormancy choice from 1 to 6 takes precedence, so 3 gives 300 seconds. Any other choice falls
// back to the two stored bytes: 0x58 low and 0x02 high give 600.
uint16_t ComputedSleepDelay(const MouseSystemSettings& s) {
    const unsigned dormancy = s.field[kFieldDormancyTime];
    if (dormancy >= 1 && dormancy <= 6) {
        return kDormancySeconds[dormancy - 1];
    }
    return static_cast<uint16_t>(Low(s.field[kFieldSleepTimeLow]) |
                                 (Low(s.field[kFieldSleepTimeHigh]) << 8));
}

}  // namespace

// The direction is not copied, because decoding does not fill it from the record; `light` keeps
// its own.
LightInfo WithRecordLight(LightInfo light, const LightInfo& fromRecord) {
    light.mode = fromRecord.mode;
    light.brightness = fromRecord.brightness;
    light.speed = fromRecord.speed;
    light.multiColor = fromRecord.multiColor;
    light.red = fromRecord.red;
    light.green = fromRecord.green;
    light.blue = fromRecord.blue;
    return light;
}

MouseProfileRecord EncodeMouseProfileRecord(const MouseProfileRecord& lastRead, int pageKind,
                                            const std::vector<int>& lightModeCodes,
                                            const MouseRecordSettings& values, int stageCount,
                                            uint8_t byte0Value) {
    // Byte 73 is never set below, and neither are the stages past stageCount, the deep sleep delay
    // on kinds other than 2, 3 and 4, or the key delay for a choice of 6 or more outside kind 4.
    // Those bytes keep what was last read.
    MouseProfileRecord r = lastRead;
    const auto& f = values.settings.field;
    const LightInfo& light = values.light;
    r[kActiveProfile] = byte0Value;
    const size_t mode = light.mode >= kLightModeLimit ? 0 : light.mode;
    // The list translates a mode into the device's code by position; a mode past its end is sent
    // as its own number.
    r[kLightMode] = mode < lightModeCodes.size() ? Low(lightModeCodes[mode]) : Low(mode);
    r[kBrightness] = light.brightness;
    // The device counts speed the other way round, so 1 is stored as 3. Decoding applies the same
    // formula, which restores any byte value, even one above 4.
    r[kSpeed] = Low(4u - light.speed);
    r[kDirection] = light.direction;
    r[kMultiColor] = light.multiColor;
    r[kRed] = light.red;
    r[kGreen] = light.green;
    r[kBlue] = light.blue;
    r[kZero9] = 0;
    // Page kind 4 keeps its report rates in bytes 10 and 11, so its linear calibration travels
    // only in byte 75.
    r[kByte10] = Low(pageKind == 4 ? f[kFieldReportRate24G] : f[kFieldLinearCalibration]);
    r[kByte11] = Low(pageKind == 4 ? f[kFieldReportRateUsb] : f[kFieldReportStage]);
    r[kActiveStage] = Low(static_cast<unsigned>(values.activeStage));
    r[kSilentAltitude] = Low(f[kFieldSilentAltitude]);
    const int stages = std::clamp(stageCount, 0, kMouseDpiStageCount);
    for (int i = 0; i < stages; ++i) {
        std::memcpy(&r[kStages + 9 * static_cast<size_t>(i)], &values.stages[i], sizeof(DpiStage));
    }
    const uint16_t delay = ComputedSleepDelay(values.settings);
    const bool kind34 = pageKind == 3 || pageKind == 4;
    // Kinds 3 and 4 get a fixed 60 seconds here, and the chosen delay moves to the deep sleep
    // field when kFieldDeepSleepOff is nonzero. With choice 3 that gives 60 and 300; with the
    // field at zero, 60 and 0.
    PutU16(r, kSleepDelay, kind34 ? kKind34SleepDelay : delay);
    if (pageKind == 2) {
        PutU16(r, kDeepSleepDelay, f[kFieldDeepSleepOff] ? kKind2DeepSleepDelay : 0);
    } else if (kind34) {
        PutU16(r, kDeepSleepDelay, f[kFieldDeepSleepOff] ? delay : 0);
    }
    if (pageKind == 4) {
        r[kKeyDelay] = Low(f[kFieldKeyDelay]);
    } else if (f[kFieldKeyDelay] < 6) {
        r[kKeyDelay] = kKeyDelayCodes[f[kFieldKeyDelay]];
    }
    r[kMotionSync] = Low(f[kFieldMotionSync]);
    r[kByte75] = IsKind234(pageKind) ? Low(f[kFieldLinearCalibration]) : 0xFF;
    const bool kind23 = pageKind == 2 || pageKind == 3;
    // Bytes 76 and 77 hold the USB rate before the 2.4G rate, the reverse of bytes 94 and 95.
    // Decoding has to cross them in the same way.
    r[kByte76] = kind23 ? Low(f[kFieldReportRateUsb]) : 0;
    r[kByte77] = kind23 ? Low(f[kFieldReportRate24G]) : 0;
    std::memcpy(&r[kFixedTail], kFixedTailBytes, sizeof(kFixedTailBytes));
    r[kDeepSleepOff] = Low(f[kFieldDeepSleepOff]);
    r[kReport24G] = Low(f[kFieldReportRate24G]);
    r[kReportUsb] = Low(f[kFieldReportRateUsb]);
    return r;
}

void DecodeMouseProfileRecord(MouseProfileRecord& r, int pageKind,
                              const std::vector<int>& lightModeCodes, MouseRecordSettings& values) {
    // Brings the rates, the calibration and the deep sleep flag to the positions the code below
    // reads. Kinds other than 2, 3 and 4 already have them there.
    if (pageKind == 2 || pageKind == 3) {
        r[kByte10] = r[kByte75];
        r[kReport24G] = r[kByte77];
        r[kReportUsb] = r[kByte76];
        r[kDeepSleepOff] = r[kDeepSleepDelay] ? 1 : 0;
    } else if (pageKind == 4) {
        r[kReportUsb] = r[kByte11];
        // Byte 10 must be saved before the next line overwrites it with the calibration, or the
        // 2.4G rate would be lost.
        r[kReport24G] = r[kByte10];
        r[kByte10] = r[kByte75];
        r[kDeepSleepOff] = r[kDeepSleepDelay] ? 1 : 0;
    }
    r[kZero9] = 0;

    LightInfo& light = values.light;
    // A code that is not in the list leaves the mode the caller passed in.
    const auto code = std::find(lightModeCodes.begin(), lightModeCodes.end(), r[kLightMode]);
    if (code != lightModeCodes.end()) {
        light.mode = Low(static_cast<unsigned>(code - lightModeCodes.begin()));
    }
    light.brightness = r[kBrightness];
    light.speed = Low(4u - r[kSpeed]);
    light.multiColor = r[kMultiColor];
    light.red = r[kRed];
    light.green = r[kGreen];
    light.blue = r[kBlue];

    auto& f = values.settings.field;
    f[kFieldLinearCalibration] = r[kByte10];
    f[kFieldReportStage] = r[kByte11];
    values.activeStage = r[kActiveStage];
    f[kFieldSilentAltitude] = r[kSilentAltitude];
    for (int i = 0; i < kMouseDpiStageCount; ++i) {
        std::memcpy(&values.stages[i], &r[kStages + 9 * static_cast<size_t>(i)], sizeof(DpiStage));
    }
    f[kFieldSleepTimeLow] = r[kSleepDelay];
    f[kFieldSleepTimeHigh] = r[kSleepDelay + 1];
    // The dormancy choice is told by the low byte alone (300, 600, 900 and 1200 seconds end in
    // 44, 88, 132 and 176); any other byte leaves the choice as it was.
    switch (r[kSleepDelay]) {
        // A low byte of 0 also selects choice 1, so on kinds other than 3 and 4 the next record
        // encoded from these settings carries 180 seconds.
        case 0:
        case 180: f[kFieldDormancyTime] = 1; break;
        case 240: f[kFieldDormancyTime] = 2; break;
        case 44: f[kFieldDormancyTime] = 3; break;
        case 88: f[kFieldDormancyTime] = 4; break;
        case 132: f[kFieldDormancyTime] = 5; break;
        case 176: f[kFieldDormancyTime] = 6; break;
        default: break;
    }
    // Kind 4 stores the choice itself. The other kinds store a code, so 7 is read as choice 4, and
    // an unknown code as choice 0.
    if (pageKind == 4) {
        f[kFieldKeyDelay] = r[kKeyDelay];
    } else {
        const auto* end = std::end(kKeyDelayCodes);
        const auto* found = std::find(std::begin(kKeyDelayCodes), end, r[kKeyDelay]);
        f[kFieldKeyDelay] = found == end ? 0 : static_cast<uint16_t>(found - kKeyDelayCodes);
    }
    f[kFieldMotionSync] = r[kMotionSync];
    f[kFieldDeepSleepOff] = r[kDeepSleepOff];
    f[kFieldReportRate24G] = r[kReport24G];
    f[kFieldReportRateUsb] = r[kReportUsb];
}
