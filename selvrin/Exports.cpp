// The library's exported functions: thin C entry points over the process-wide state. No
// exception leaves the library; one that reaches here becomes the function's failure result.

#include <cstring>
#include <exception>
#include <string>

#include "Selvrin.h"
#include "platform/base/DebugOutput.h"
#include "selvrin/CfuSettings.h"
#include "selvrin/SelvrinState.h"

namespace {

std::u16string PathFrom(const char16_t* path) {
    return path == nullptr ? u"" : path;
}

// Runs `body`, giving `failure` when it throws (an allocation failure, in practice).
template <typename Body, typename Result>
Result Guarded(const char* name, Result failure, Body body) {
    try {
        return body();
    } catch (const std::exception& error) {
        platform::DebugOutput(std::string("selvrin: ") + name + ": " + error.what() + "\n");
    } catch (...) {
        platform::DebugOutput(std::string("selvrin: ") + name + ": unknown exception\n");
    }
    return failure;
}

}  // namespace

extern "C" {

void ZTQHIDSetDeviceConstraint(DeviceConstraint constraint) {
    GetSelvrinState().filter.SetConstraint(0, constraint);
}

int ZTQCFUInit(int mode) {
    Guarded("init", 0, [] {
        GetSelvrinState().endpoints.Clear();
        return 0;
    });
    SetCfuMode(mode);
    return mode;
}

int ZTQHIDGetDeviceEPPathListSize() {
    return Guarded("path list size", 0,
                   [] { return GetSelvrinState().filter.GetDeviceEPPathListSize(); });
}

int ZTQHIDGetDeviceEPPathList(char16_t* buffer, int lengthInUnits) {
    return GetSelvrinState().filter.GetDeviceEPPathList(buffer, lengthInUnits);
}

void ZTQCFUSetDeviceConfig(DeviceConstraint constraint, uint8_t resolveReports) {
    GetSelvrinState().filter.SetConstraint(resolveReports, constraint);
}

int ZTQCFUSetUpdateConfig(CfuUpdateConfig config) {
    SetCfuUpdateConfig(config);
    const CfuUpdateConfig stored = GetCfuUpdateConfig();
    return static_cast<int>(
        uint32_t{stored.forceImmediateReset} | (uint32_t{stored.forceIgnoreVersion} << 8) |
        (uint32_t{stored.offerByte10Bit2} << 16) | (uint32_t{stored.longResponseWait} << 24));
}

int ZTQCFUAddImageStart() {
    return GetSelvrinState().images.AddImageStart();
}

int ZTQCFUAddImage(const char16_t* offerPath, const char16_t* payloadPath) {
    return Guarded("add image", int{CFU_ERR_IMAGE_INVALID}, [&] {
        return GetSelvrinState().images.AddImage(PathFrom(offerPath), PathFrom(payloadPath));
    });
}

int ZTQCFUAddImageStop() {
    return GetSelvrinState().images.AddImageStop();
}

int ZTQCFUOpenEndPoint(const char16_t* path, int* handle) {
    const int result = Guarded("open endpoint", 1, [&] {
        return GetSelvrinState().endpoints.OpenEndPoint(PathFrom(path), handle);
    });
    if (result != 0 && handle != nullptr) {
        *handle = -1;
    }
    return result;
}

int ZTQCFUGetDeivceDescription(int handle, uint8_t* description) {
    return Guarded("device description", 2, [&] {
        return GetSelvrinState().endpoints.GetDeviceDescription(handle, description);
    });
}

int ZTQCFURegisterUpdateStatusCallback(int handle, CfuUpdateStatusCallback callback) {
    return Guarded("register callback", 1, [&] {
        return GetSelvrinState().endpoints.RegisterUpdateStatusCallback(handle, callback);
    });
}

int ZTQCFUStartUpdate(int handle) {
    return Guarded("start update", int{CFU_ERR_FAILED},
                   [&] { return GetSelvrinState().endpoints.StartUpdate(handle); });
}

int ZTQCFUUnRegisterUpdateStatusCallback(int handle) {
    return Guarded("unregister callback", 1, [&] {
        return GetSelvrinState().endpoints.UnRegisterUpdateStatusCallback(handle);
    });
}

int ZTQCFUCloseEndPoint(int handle) {
    return Guarded("close endpoint", 1,
                   [&] { return GetSelvrinState().endpoints.CloseEndPoint(handle); });
}

void ZTQCFUDeInit() {
    Guarded("deinit", 0, [] {
        GetSelvrinState().endpoints.Clear();
        return 0;
    });
}

int ZTQCFUGetImageVersion(const char16_t* offerPath, int version[4]) {
    if (version == nullptr) {
        return -1;
    }
    return Guarded("image version", -1,
                   [&] { return CCFUImageMgr::GetImageVersion(PathFrom(offerPath), version); });
}

int HIDGetAllDeviceNumber() {
    return Guarded("all device number", 0,
                   [] { return GetSelvrinState().filter.GetAllDeviceNumber(); });
}

int HIDGetAllDeviceInfo(HIDDeviceInfo* infos) {
    return Guarded("all device info", 1,
                   [&] { return GetSelvrinState().filter.GetAllDeviceInfo(infos); });
}

}  // extern "C"
