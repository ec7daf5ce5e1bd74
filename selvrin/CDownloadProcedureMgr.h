#pragma once
// The table of update endpoints behind the ZTQCFU endpoint exports. Used from one caller thread
// at a time.
//
// Endpoint handles are numbers this table hands out and never reuses in the process, so a
// stale handle can never reach a newer endpoint. Only handles the table handed out are used or
// closed; any other value is refused (no endpoint is made up for it).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/CfuUpdateStatus.h"
#include "selvrin/CCFUImageMgr.h"
#include "selvrin/CDownloadProcedure.h"
#include "selvrin/CHIDDeviceFilter.h"

class CDownloadProcedureMgr {
public:
    using DeviceFactory = std::function<std::unique_ptr<IHidDevice>()>;

    // Endpoints copy `filter`'s stored filter when made and read images from `images`; both
    // must outlive this table. Devices come from `factory`.
    CDownloadProcedureMgr(const CHIDDeviceFilter& filter, const CCFUImageMgr& images,
                          DeviceFactory factory);
    ~CDownloadProcedureMgr();

    // 0 with the new handle in *handle; 1 with -1 in *handle when *handle already names an
    // endpoint or the interface cannot be opened or lacks a CFU report.
    int OpenEndPoint(const std::u16string& path, int* handle);
    // 0 closed; 1 no such endpoint, or its update is running (a status callback cannot end
    // the endpoint that calls it). -1, the handle a failed open leaves, closes with 0.
    int CloseEndPoint(int handle);
    // 0 filled; 2 reading the version report failed or no such endpoint.
    int GetDeviceDescription(int handle, uint8_t* buffer);
    // 0 stored; 1 a callback is stored already, or no such endpoint.
    int RegisterUpdateStatusCallback(int handle, CfuUpdateStatusCallback callback);
    // 0 cleared (also for -1, the handle a failed open leaves); 1 no such endpoint.
    int UnRegisterUpdateStatusCallback(int handle);
    // The update's CfuResult; CFU_ERR_FAILED for no such endpoint.
    int StartUpdate(int handle);
    // Ends every endpoint and empties the table; an endpoint whose update is running (asked
    // from its status callback) stays until its update has returned.
    void Clear();

    size_t GetCount() const { return endpoints_.size(); }
    void SetDeviceFactory(DeviceFactory factory) { factory_ = std::move(factory); }

private:
    CDownloadProcedure* Find(int handle);

    const CHIDDeviceFilter& filter_;
    const CCFUImageMgr& images_;
    DeviceFactory factory_;
    std::map<int, std::unique_ptr<CDownloadProcedure>> endpoints_;
    int nextHandle_ = 1;
    int updatingHandle_ = -1;  // the endpoint inside StartUpdate, if any
};
