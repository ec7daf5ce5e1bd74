/*
 * Wraps one dlopen handle in an object that closes it on destruction, logging the loader's own
 * message when a load, lookup or unload fails.
 */
#include "platform/base/DynamicLibrary.h"

#include <dlfcn.h>

#include "platform/base/DebugOutput.h"

namespace platform {
namespace {

// dlerror also clears the message it returns, so this is called once, right after the failing
// call.
std::string LastError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Load(const std::filesystem::path& file) {
    dlerror();  // clear an older error
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        DebugOutput("load library " + file.string() + ": " + LastError() + "\n");
        return nullptr;
    }
    // The constructor is private, which rules out make_unique; a handle that reaches it is never
    // null.
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle, file));
}

DynamicLibrary::DynamicLibrary(void* handle, std::filesystem::path file)
    : handle_(handle), file_(std::move(file)) {}

DynamicLibrary::~DynamicLibrary() {
    if (dlclose(handle_) != 0) {
        DebugOutput("unload library " + file_.string() + ": " + LastError() + "\n");
    }
}

void* DynamicLibrary::FindSymbol(const std::string& name) const {
    dlerror();
    void* address = dlsym(handle_, name.c_str());
    // A symbol whose address is null counts as missing too.
    if (!address) {
        DebugOutput("find " + name + " in " + file_.string() + ": " + LastError() + "\n");
    }
    return address;
}

}  // namespace platform
