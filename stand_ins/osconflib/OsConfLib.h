#pragma once
// Our build of the headset audio library: the eleven entry points a configurator binds by name,
// with the argument and value forms it relies on, and two entry points of our own for tests.
//
// Endpoints: render (flow 0) and capture (flow 1). An endpoint's identity is four 32-bit words:
// 0 the library's handle (its position + 1), 1 its kind code (render 1, capture 2), 2 its flow,
// 3 a flag (1 on the usable render endpoint). Properties are named by wide texts of 16-bit
// units. A read leaves a NUL-terminated wide decimal text in the value buffer; a write takes a
// 32-bit integer, or a 32-bit float for the level properties, from the value buffer's first
// four bytes. Every entry point returns 0 on success.

#include <cstdint>

extern "C" {

struct ConfLibDeviceId {
    uint32_t words[4];
};

int ConfLibInit(void);
int ConfLibUnInit(void);
int CreateDeviceList(void);
int GetDeviceCount(int flow, int32_t* count);
int GetDeviceById(int flow, int index, ConfLibDeviceId* id);
int PropertyControl(ConfLibDeviceId id, const char16_t* name, void** value, void** param, int set);
int RegisterCallbackFunction(void* callback, void* context);
int ShowAsioPanel(void);
int PlayTestSound(int channel);
int StopTestSound(void);
int CloseTestSound(void);

// Tests: the calls received since the last reset, one line each; valid until the next call.
const char* OsConfStandInCallRecord(void);
// Tests: forgets the calls and takes a scenario (JSON text, see ConfLibStandIn.h); null goes
// back to the endpoints found on the machine.
void OsConfStandInReset(const char* scenarioJson);
}
