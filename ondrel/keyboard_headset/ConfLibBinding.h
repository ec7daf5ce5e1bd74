#pragma once
// The binding of the headset's audio library: found in the program folder's SDK/ and loaded at
// run time, its eleven entry points bound by name, the two process-wide endpoints (render and
// capture) and the calls the headset page makes. The library is outside our code: this file
// fixes the forms we call it with.
//
//   ConfLibInit()                                     0 on success
//   CreateDeviceList()                                result not used
//   GetDeviceCount(flow, int32_t* count)              flow 0 render, 1 capture
//   GetDeviceById(flow, index, ConfLibIdentity*)      the endpoint's 16-byte identity
//   PropertyControl(identity by value, name, &value, &param or null, set)
//       name: NUL-terminated 16-bit units; value and param: pointers to buffers the caller owns;
//       a read leaves a wide decimal text in the value buffer, a write takes a 32-bit integer or
//       float from its first four bytes; 0 on success.
//
// UI thread only (the headset page's start-up and audio operations).

#include <cstdint>
#include <filesystem>
#include <string_view>

// The identity of one endpoint: word 1 its kind code, word 3 a flag the render search wants at
// 1; words 0 and 2 are the library's.
struct ConfLibIdentity {
    uint32_t words[4];
};
static_assert(sizeof(ConfLibIdentity) == 16);

struct ConfLibEndpoint {
    ConfLibIdentity identity;
    int32_t feature0;  // field 0 of "GetSupportFeature"
    int32_t feature1;  // field 4
    int32_t feature2;  // field 6
    ConfLibEndpoint& Clear();
    // An identity whose kind code is 0 or less was not found.
    bool IsFound() const { return static_cast<int32_t>(identity.words[1]) > 0; }
};
static_assert(sizeof(ConfLibEndpoint) == 28);

// The parameter of "VirtualSurroundEffectControl": {4, -1, 0}.
struct ConfLibParam {
    int32_t fields[3];
    void Reset() { fields[0] = -1, fields[1] = -1, fields[2] = 0; }
};
static_assert(sizeof(ConfLibParam) == 12);

namespace conflib {

constexpr int kFlowRender = 0;
constexpr int kFlowCapture = 1;
// Bit of the capture endpoint's feature 0: the voice changer can be read.
constexpr int32_t kFeatureMagicVoice = 0x20000;

// The two endpoints of the process, zeroed at start; a second page's search overwrites them.
ConfLibEndpoint& RenderEndpoint();
ConfLibEndpoint& CaptureEndpoint();

// Program folder + "SDK/libosConfLib.so".
std::filesystem::path LibraryPath();
// Loads the library and binds every entry point by name: 1 when all eleven are there, else 0
// (with a debug line naming what is missing); the library then counts as absent.
int LoadConfLib();
// True while the library is loaded and has not been given up (SetUnusable).
bool IsUsable();
// After a failed initialisation: every later call reports failure without reaching the library.
void SetUnusable();

// The entry points; each reports failure (-1, or a count of 0) while the library is not usable.
int ConfLibInit();
void CreateDeviceList();
int GetDeviceCount(int flow);
// False when the call failed; the identity is then left as it was.
bool GetDeviceById(int flow, int index, ConfLibIdentity& identity);
int PropertyControl(const ConfLibIdentity& identity, std::u16string_view name, void* value,
                    void* param, int set);

}  // namespace conflib
