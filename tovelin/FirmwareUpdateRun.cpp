/*
 * Carries one firmware update through the CFU library, from device search to closing, and reports
 * to standard output and the run's log. RunFirmwareUpdate returns at once on failures before the
 * endpoint is opened; from the open on, failures fall through to the shared closing steps. While
 * the update runs, the library calls UpdateStatusCallback, which finds the log through the state
 * that ScopedActiveRun sets and clears. That state is one per process, so two runs must not
 * overlap.
 */
#include "tovelin/FirmwareUpdateRun.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"

namespace tovelin {
namespace {

constexpr int kCfuModeUpdater = 4096;
// Room for seven descriptions, although the run reads back just the first.
constexpr size_t kDescriptionBytes = 7 * sizeof(CfuDeviceDescription);

// The status callback has no context argument: it reaches the running run's log and timing
// through this, set only while the callback is registered (one run at a time).
struct ActiveRun {
    std::mutex lock;
    UpdateLog* log = nullptr;
    RunTiming timing;
};

ActiveRun& Active() {
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe.
    static ActiveRun active;
    return active;
}

// The format must take exactly one int, since that is the single argument passed on.
std::wstring Format(const wchar_t* format, int value) {
    wchar_t buffer[256];
    std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, value);
    return buffer;
}

// Writes the narrow text to standard output and the wide one to the log in red.
void Fail(UpdateLog& log, const char* narrow, const wchar_t* wide, int result) {
    // Both texts are used as formats with the result code, so each needs its own %d.
    std::printf(narrow, result);
    std::fflush(stdout);
    log.Append(Format(wide, result), kLogRed);
}

void UpdateStatusCallback(int handle, CfuUpdateStatus status) {
    const platform::LocalTime now = platform::GetClock().GetLocalTime();
    // The closing \r without a line feed lets the next progress report overwrite this one on a
    // terminal.
    std::printf("%02d:%02d:%02d.%03d    HANDLE %d: percentage: %d, status: %d. \r", now.hour,
                now.minute, now.second, now.milliseconds, handle, status.percent,
                static_cast<int>(status.status));
    std::fflush(stdout);
    char debug[100];
    std::snprintf(debug, sizeof(debug), "progress:%d status:%d", status.percent,
                  static_cast<int>(status.status));
    platform::DebugOutput(debug);

    // A non-zero status is printed above but adds nothing to the log; failures reach the log
    // through the result codes in RunFirmwareUpdate.
    if (status.status != 0) {
        return;
    }
    ActiveRun& active = Active();
    // The lock is held to the end, including the wait at 100 percent, so ScopedActiveRun cannot
    // clear the log pointer while this call still uses it.
    std::lock_guard<std::mutex> guard(active.lock);
    if (!active.log) {
        return;
    }
    // Only the exact values 10 and 100 add a log line; other percentages appear on standard output
    // alone.
    if (status.percent == 10) {
        active.log->Append(L"升级中...\n", kLogOrange);
    } else if (status.percent == 100) {
        platform::SleepMs(active.timing.successWaitMs, &active.log->CloseRequested());
        active.log->Append(L"升级成功！\n", kLogGreen);
    }
}

// Publishes the log for the callback for as long as the object lives. It keeps a pointer, so the
// log must outlive it.
class ScopedActiveRun {
public:
    ScopedActiveRun(UpdateLog& log, const RunTiming& timing) {
        std::lock_guard<std::mutex> guard(Active().lock);
        Active().log = &log;
        Active().timing = timing;
    }
    ~ScopedActiveRun() {
        std::lock_guard<std::mutex> guard(Active().lock);
        // A callback that arrives after this finds no log and returns after its printed output.
        Active().log = nullptr;
    }
};

}  // namespace

DeviceConstraint InitDeviceConstraint() {
    DeviceConstraint constraint;
    // Clears whatever the assignments below do not set, so no field reaches the library undefined.
    std::memset(&constraint, 0, sizeof(constraint));
    constraint.vendorId = 0x320F;
    constraint.productId = 0x226B;
    constraint.usagePage = 0xFF0B;
    constraint.usage = 0x0104;
    constraint.miFlag = 1;
    const struct {
        uint16_t usage;
        uint32_t type;
    } roles[kEntryRoleCount] = {{0x62, kReportTypeFeature},
                                {0x8A, kReportTypeInput},
                                {0x66, kReportTypeInput},
                                {0x8E, kReportTypeOutput},
                                {0x61, kReportTypeOutput}};
    // The position in roles decides the slot in entries, so the order of the table matters.
    for (int i = 0; i < kEntryRoleCount; ++i) {
        constraint.entries[i].usage = roles[i].usage;
        constraint.entries[i].reportType = roles[i].type;
    }
    return constraint;
}

int RunFirmwareUpdate(const UpdateRunInput& input, UpdateLog& log) {
    std::printf("\n================================= Test %d =================================\n", 1);
    std::fflush(stdout);

    DeviceConstraint constraint = InitDeviceConstraint();
    // The filter replaces the five built-in identity values; the report roles in entries stay as
    // InitDeviceConstraint set them.
    constraint.vendorId = input.filter.vendorId;
    constraint.productId = input.filter.productId;
    constraint.usagePage = input.filter.usagePage;
    constraint.usage = input.filter.usage;
    constraint.miFlag = input.filter.miFlag;
    ZTQHIDSetDeviceConstraint(constraint);
    ZTQCFUInit(kCfuModeUpdater);

    const int units = ZTQHIDGetDeviceEPPathListSize();
    if (units < 1) {
        std::printf("Find no device.");
        std::fflush(stdout);
        log.Append(L"Find no device\n", kLogRed);
        return kOutcomeNoDevice;
    }
    // One zeroed element more than the library is told of, so the string built below finds a
    // terminator even if the list fills its whole length.
    std::vector<char16_t> paths(static_cast<size_t>(units) + 1, u'\0');
    int result = ZTQHIDGetDeviceEPPathList(paths.data(), units);
    if (result != 0) {
        Fail(log, "Get device endpoint path fail, rst %d.", L"Get device endpoint path fail, rst %d.\n",
             result);
        return result;
    }
    // The list is NUL-separated; only the first interface is updated.
    const std::u16string firstPath(paths.data());

    ZTQCFUSetDeviceConfig(constraint, 1);
    const CfuUpdateConfig config{1, 0, 0, 0};
    ZTQCFUSetUpdateConfig(config);

    // The image is added between a start and a stop call, and the first non-zero code ends the run
    // with that code as its outcome.
    if ((result = ZTQCFUAddImageStart()) != 0) {
        Fail(log, "Start add CFU image fail, rst %d.", L"Start add CFU image fail, rst %d.\n", result);
        return result;
    }
    if ((result = ZTQCFUAddImage(input.offerPath.c_str(), input.payloadPath.c_str())) != 0) {
        Fail(log, "Add CFU bank0 image fail, rst %d.", L"Add CFU bank0 image fail, rst %d.\n", result);
        return result;
    }
    if ((result = ZTQCFUAddImageStop()) != 0) {
        Fail(log, "Stop add CFU image fail, rst %d.", L"Stop add CFU image fail, rst %d.\n", result);
        return result;
    }

    int outcome = 0;
    std::vector<uint8_t> description(kDescriptionBytes, 0);
    int handle = -1;
    // Called on the spot so that a return inside leaves just these steps and the closing below
    // still runs. Results come out through the captured outcome and handle.
    [&] {
        if ((result = ZTQCFUOpenEndPoint(firstPath.c_str(), &handle)) != 0) {
            Fail(log, "Open device endpoint fail, rst %d.", L"Open device endpoint fail, rst %d.", result);
            outcome = result;
            return;
        }
        if ((result = ZTQCFUGetDeivceDescription(handle, description.data())) != 0) {
            Fail(log, "Get device description fail, rst %d.", L"Get device description fail, rst %d.\n",
                 result);
            outcome = result;
            return;
        }
        CfuDeviceDescription parsed;
        // Copying into a typed object avoids reading the struct straight out of a byte buffer.
        std::memcpy(&parsed, description.data(), sizeof(parsed));
        const CfuComponentDescription& first = parsed.components[0];
        // The first property byte packs two fields: bits 0 and 1 are printed as the bank, bits 2
        // and 3 as the role. A byte of 0x06 prints bank 2 and role 1.
        std::printf(
            "\n#################### Device Description ####################\n   Component ID: %d\n"
            "   Current Bank: %d\n   Bud Role: %d\n   FwVersion: %d.%d.%d.%d\n",
            first.properties[1], first.properties[0] & 3, (first.properties[0] >> 2) & 3,
            first.versionA, first.versionB, first.versionC, first.versionD);
        std::fflush(stdout);

        // Set up before the registration so that the first callback already finds the log. It is
        // cleared when the lambda returns, ahead of the unregistering below.
        ScopedActiveRun active(log, input.timing);
        if ((result = ZTQCFURegisterUpdateStatusCallback(handle, &UpdateStatusCallback)) != 0) {
            Fail(log, "Register update status callback fail, rst %d.",
                 L"Register update status callback fail, rst %d.\n", result);
            outcome = result;
            return;
        }
        std::printf("\n######################## Download ########################\n");
        std::fflush(stdout);
        // The outcome rests on this return code; a status seen by the callback does not change it.
        if ((result = ZTQCFUStartUpdate(handle)) != 0) {
            Fail(log, "Update fail, rst %d.", L"Update fail, rst %d.\n", result);
            outcome = result;
        }
    }();

    // Closing runs after every failure from the open on; after a failed open the handle is -1
    // and these succeed without a word.
    if ((result = ZTQCFUUnRegisterUpdateStatusCallback(handle)) != 0) {
        Fail(log, "Unregister update status callback fail, rst %d.",
             L"Unregister update status callback fail, rst %d.\n", result);
        // Keeps the earliest failure: if the update gave 5 and this call gives 7, the outcome
        // stays 5. After a successful update, a failed closing step does make the outcome
        // non-zero.
        outcome = outcome ? outcome : result;
    }
    if ((result = ZTQCFUCloseEndPoint(handle)) != 0) {
        Fail(log, "Close device endpoint fail, rst %d.", L"Close device endpoint fail, rst %d.\n", result);
        outcome = outcome ? outcome : result;
    }
    // Reached on success and on failures from the open on, and so is the pause that follows.
    ZTQCFUDeInit();
    // Leaves the device time to restart on its new firmware before another run can start.
    platform::SleepMs(input.timing.pauseMs, &log.CloseRequested());
    return outcome;
}

}  // namespace tovelin
