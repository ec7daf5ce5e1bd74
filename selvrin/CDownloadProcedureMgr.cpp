/*
 * Maps integer handles to open endpoints and forwards calls to them. An endpoint joins the table
 * only after its interface has opened and its reports are resolved. While an update runs, its
 * handle is remembered so that calls made from the status callback can neither start a second
 * update nor destroy the endpoint still executing. The remembered handle is reset once the update
 * has returned and its transport is off.
 */
#include "selvrin/CDownloadProcedureMgr.h"

#include "common/CfuResult.h"
#include "platform/base/DebugOutput.h"

CDownloadProcedureMgr::CDownloadProcedureMgr(const CHIDDeviceFilter& filter,
                                             const CCFUImageMgr& images, DeviceFactory factory)
    : filter_(filter), images_(images), factory_(std::move(factory)) {}

CDownloadProcedureMgr::~CDownloadProcedureMgr() {
    Clear();
}

CDownloadProcedure* CDownloadProcedureMgr::Find(int handle) {
    const auto found = endpoints_.find(handle);
    if (found == endpoints_.end()) {
        platform::DebugOutput("selvrin: endpoint " + std::to_string(handle) + " is not open\n");
        return nullptr;
    }
    return found->second.get();
}

int CDownloadProcedureMgr::OpenEndPoint(const std::u16string& path, int* handle) {
    if (handle == nullptr) {
        return 1;
    }
    // The handle is an input too, so the caller must initialise it: a variable still naming an
    // open endpoint is refused.
    if (endpoints_.count(*handle) != 0) {
        *handle = -1;
        return 1;
    }
    // Calling an empty std::function would throw, so a missing factory is treated like one that
    // returns no device.
    std::unique_ptr<IHidDevice> device = factory_ ? factory_() : nullptr;
    if (!device) {
        *handle = -1;
        return 1;
    }
    auto endpoint =
        std::make_unique<CDownloadProcedure>(std::move(device), filter_.GetConstraint(), images_);
    if (endpoint->Open(path) != 0) {
        endpoint->Close();
        *handle = -1;
        return 1;
    }
    // Numbers start at 1 and are used up only by successful opens, so -1 stays free to mean no
    // endpoint.
    const int value = nextHandle_++;
    endpoint->SetHandle(value);
    endpoints_.emplace(value, std::move(endpoint));
    *handle = value;
    return 0;
}

int CDownloadProcedureMgr::CloseEndPoint(int handle) {
    const auto found = endpoints_.find(handle);
    if (found == endpoints_.end()) {
        return handle == -1 ? 0 : 1;
    }
    // Erasing the entry now would destroy the object whose StartUpdate is still on the call stack.
    if (handle == updatingHandle_) {
        platform::DebugOutput("selvrin: close endpoint: its update is still running\n");
        return 1;
    }
    const int result = found->second->Close();
    endpoints_.erase(found);
    return result;
}

int CDownloadProcedureMgr::GetDeviceDescription(int handle, uint8_t* buffer) {
    CDownloadProcedure* endpoint = Find(handle);
    if (endpoint == nullptr || buffer == nullptr) {
        return 2;
    }
    return endpoint->GetDeviceDescription(buffer);
}

int CDownloadProcedureMgr::RegisterUpdateStatusCallback(int handle,
                                                        CfuUpdateStatusCallback callback) {
    CDownloadProcedure* endpoint = Find(handle);
    if (endpoint == nullptr) {
        return 1;
    }
    return endpoint->SetStatusCallback(callback);
}

int CDownloadProcedureMgr::UnRegisterUpdateStatusCallback(int handle) {
    CDownloadProcedure* endpoint = Find(handle);
    if (endpoint == nullptr) {
        return handle == -1 ? 0 : 1;
    }
    endpoint->ClearStatusCallback();
    return 0;
}

int CDownloadProcedureMgr::StartUpdate(int handle) {
    CDownloadProcedure* endpoint = Find(handle);
    if (endpoint == nullptr) {
        return CFU_ERR_FAILED;
    }
    // One update at a time: a second one started from a status callback would stop the first
    // one's transport and free its endpoint for closing.
    if (updatingHandle_ != -1) {
        platform::DebugOutput("selvrin: start update: an update is running already\n");
        return CFU_ERR_FAILED;
    }
    // Set before the transport starts, so the guard already holds when the first status callback
    // runs. CloseEndPoint and Clear both respect it, which keeps the endpoint pointer valid until
    // the update returns.
    updatingHandle_ = handle;
    endpoint->EnableTransport(true);
    const int result = endpoint->StartUpdate();
    endpoint->EnableTransport(false);
    updatingHandle_ = -1;
    platform::DebugOutput(std::string("selvrin: update ended, ") + CfuResultName(result) + "\n");
    return result;
}

// An endpoint skipped here stays in the table after its update ends, until it is closed or Clear
// runs again.
void CDownloadProcedureMgr::Clear() {
    for (auto it = endpoints_.begin(); it != endpoints_.end();) {
        if (it->first == updatingHandle_) {
            ++it;
            continue;
        }
        it->second->Close();
        // Erasing invalidates the current iterator, so the loop goes on from the one erase
        // returns.
        it = endpoints_.erase(it);
    }
}
