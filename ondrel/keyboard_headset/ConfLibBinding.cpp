/*
 * Loads the audio library, keeps its function pointers in one process-wide record and wraps the
 * calls made through them. LoadConfLib has to succeed first; from then on a single usable flag
 * decides whether a wrapper reaches the library or reports failure at once. The render and capture
 * endpoints are separate shared state that these functions hand out but do not fill.
 */
#include "ondrel/keyboard_headset/ConfLibBinding.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/base/DynamicLibrary.h"
#include "platform/base/Folders.h"

namespace {

using InitFn = int();
using CreateDeviceListFn = int();
using GetDeviceCountFn = int(int, int32_t*);
using GetDeviceByIdFn = int(int, int, ConfLibIdentity*);
using PropertyControlFn = int(ConfLibIdentity, const char16_t*, void**, void**, int);

// Bound in this order; the program calls only the first three and the fifth and sixth.
constexpr const char* kEntryPoints[] = {
    "ConfLibInit",    "GetDeviceById", "PropertyControl", "RegisterCallbackFunction",
    "GetDeviceCount", "CreateDeviceList", "ConfLibUnInit", "ShowAsioPanel",
    "PlayTestSound",  "StopTestSound", "CloseTestSound"};

// Property names are short; a longer one is not sent.
constexpr size_t kMaxNameUnits = 63;

// The pointers lead into the loaded library, so they are good only while the library member holds
// it. They are called only after usable has been tested.
struct Binding {
    std::unique_ptr<platform::DynamicLibrary> library;
    InitFn* init = nullptr;
    CreateDeviceListFn* createDeviceList = nullptr;
    GetDeviceCountFn* getDeviceCount = nullptr;
    GetDeviceByIdFn* getDeviceById = nullptr;
    PropertyControlFn* propertyControl = nullptr;
    bool usable = false;
};

Binding& TheBinding() {
    static Binding binding;
    return binding;
}

// Zeroed whole before anything runs.
ConfLibEndpoint g_Render = ConfLibEndpoint{}.Clear();
ConfLibEndpoint g_Capture = ConfLibEndpoint{}.Clear();

}  // namespace

// Overwriting the raw bytes is allowed because the struct holds only integers. Afterwards word 1
// is 0, so IsFound gives false.
ConfLibEndpoint& ConfLibEndpoint::Clear() {
    std::memset(this, 0, sizeof(*this));
    return *this;
}

namespace conflib {

ConfLibEndpoint& RenderEndpoint() { return g_Render; }
ConfLibEndpoint& CaptureEndpoint() { return g_Capture; }

std::filesystem::path LibraryPath() { return platform::ProgramFolder() / "SDK" / "libosConfLib.so"; }

// The flag is dropped first, so every early return leaves the wrappers failing, even if an earlier
// load had succeeded.
int LoadConfLib() {
    Binding& binding = TheBinding();
    binding.usable = false;
    auto library = platform::DynamicLibrary::Load(LibraryPath());
    if (!library) {
        platform::DebugOutput("audio library: " + LibraryPath().string() + " is not there or does not load\n");
        return 0;
    }
    // All names are checked before a pointer is stored, so a library lacking one entry point is
    // refused as a whole, even if that entry is never called.
    for (const char* name : kEntryPoints) {
        if (!library->FindSymbol(name)) {
            platform::DebugOutput(std::string("audio library: no entry point ") + name + "\n");
            return 0;
        }
    }
    binding.init = library->FindFunction<InitFn>("ConfLibInit");
    binding.createDeviceList = library->FindFunction<CreateDeviceListFn>("CreateDeviceList");
    binding.getDeviceCount = library->FindFunction<GetDeviceCountFn>("GetDeviceCount");
    binding.getDeviceById = library->FindFunction<GetDeviceByIdFn>("GetDeviceById");
    binding.propertyControl = library->FindFunction<PropertyControlFn>("PropertyControl");
    // Loaded once per start-up and kept for the life of the process; a later start-up of another
    // page takes the same library again.
    binding.library = std::move(library);
    binding.usable = true;
    return 1;
}

bool IsUsable() { return TheBinding().usable; }

// Only the flag changes; the library stays loaded, and a later successful LoadConfLib makes it
// usable again.
void SetUnusable() { TheBinding().usable = false; }

int ConfLibInit() { return IsUsable() ? TheBinding().init() : -1; }

void CreateDeviceList() {
    if (IsUsable()) {
        (void)TheBinding().createDeviceList();
    }
}

int GetDeviceCount(int flow) {
    int32_t count = 0;
    if (!IsUsable() || TheBinding().getDeviceCount(flow, &count) != 0) {
        return 0;
    }
    // A negative count is turned into 0, so a caller counting up to it makes no pass.
    return count > 0 ? count : 0;
}

bool GetDeviceById(int flow, int index, ConfLibIdentity& identity) {
    if (!IsUsable()) {
        return false;
    }
    // The library writes into a local copy, so a failed call cannot leave the caller's identity
    // half filled.
    ConfLibIdentity found{};
    if (TheBinding().getDeviceById(flow, index, &found) != 0) {
        return false;
    }
    identity = found;
    return true;
}

// A name of 63 units passes, one of 64 gives -1 without a call.
int PropertyControl(const ConfLibIdentity& identity, std::u16string_view name, void* value, void* param,
                    int set) {
    if (!IsUsable() || !value || name.size() > kMaxNameUnits) {
        return -1;
    }
    // A view need not end in NUL, while the library expects a terminated name, hence the copy.
    const std::u16string terminated(name);
    // The library takes the address of a pointer, so it gets these locals. If it changed them, the
    // caller's own pointers would not move. A null param is passed as null, not as the address of
    // a null pointer.
    void* valuePointer = value;
    void* paramPointer = param;
    return TheBinding().propertyControl(identity, terminated.c_str(), &valuePointer,
                                        param ? &paramPointer : nullptr, set);
}

}  // namespace conflib
