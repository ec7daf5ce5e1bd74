#pragma once
// One update run of the updater, on its worker thread: the device constraint stored in the
// update library, the first matching interface found, the embedded image listed, the
// interface opened, the update run with its progress in the log through the status callback,
// and everything closed again. Every failure goes to standard output and, in red, to the log
// with its result code.

#include <cstdint>
#include <string>

#include "Selvrin.h"
#include "tovelin/DeviceFilterFile.h"
#include "tovelin/UpdateLog.h"

namespace tovelin {

struct RunTiming {
    uint32_t successWaitMs = 2000;  // after the callback's 100 percent, before the success line
    uint32_t pauseMs = 10000;       // after the endpoint is closed, before the run ends
};

struct UpdateRunInput {
    std::u16string offerPath;    // the embedded offer as written at start
    std::u16string payloadPath;  // the embedded payload as written at start
    DeviceFilterValues filter;   // from the device filter file
    RunTiming timing;
};

// The outcome of a run: 0 when the update succeeded, kOutcomeNoDevice when no interface
// matched, else the first non-zero result code the run received.
constexpr int kOutcomeNoDevice = -1;

// The built-in constraint: the updater's mouse model and the five CFU report roles.
DeviceConstraint InitDeviceConstraint();

// Runs one update, blocking; the log's CloseRequested() event cuts only its waits short. The
// library's state is process-wide: one run at a time.
int RunFirmwareUpdate(const UpdateRunInput& input, UpdateLog& log);

}  // namespace tovelin
