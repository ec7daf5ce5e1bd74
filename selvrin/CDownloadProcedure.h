#pragma once
// One update endpoint: the CFU client over one HID interface. It reads the device's firmware
// version report, picks the bank to write, and for each listed image of that bank sends the
// offer and then the payload as content packets, each waiting for its response report.
//
// Every operation runs on the caller's thread, the status callback too. Responses arrive on
// the device's read thread and reach the update through the response slot.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/CfuUpdateStatus.h"
#include "selvrin/CCFUImageMgr.h"
#include "selvrin/CHidSendRcvMgr.h"
#include "selvrin/CfuPackets.h"
#include "selvrin/CfuResponseSlot.h"
#include "selvrin/IHidDevice.h"
#include "selvrin/StoredFilter.h"


class CDownloadProcedure {
public:
    // Takes the device and a copy of the stored filter; reads images from `images` when an
    // update starts (the list must outlive this endpoint).
    CDownloadProcedure(std::unique_ptr<IHidDevice> device, const StoredFilter& filter,
                       const CCFUImageMgr& images);
    ~CDownloadProcedure();
    CDownloadProcedure(const CDownloadProcedure&) = delete;
    CDownloadProcedure& operator=(const CDownloadProcedure&) = delete;

    // Opens the interface and resolves its CFU reports: 0, or 1 on failure.
    int Open(const std::u16string& path);
    // Closes the interface: 0. The endpoint handle becomes -1.
    int Close();

    int GetHandle() const { return handle_; }
    void SetHandle(int handle) { handle_ = handle; }

    // With the filter mode on, resolves entries 0 to 4 from the interface: 0, or 1 when one
    // of them cannot be resolved. With it off, the caller's ids and lengths stand.
    int CheckReports();
    // Resolves the reports and reads the version report (up to three reads under CFU mode 0):
    // 0; 1 resolving or reading failed; 2 the report is shorter than 61 bytes; 3 neither a
    // version nor properties for the first component.
    int GetFirmwareVersion(CfuVersionReport& report);
    int QueryFirmwareVersion(CfuVersionReport& report);

    // Fills a CfuDeviceDescription (145 bytes) in `buffer`: 0, or 2 when the version report
    // cannot be read.
    int GetDeviceDescription(uint8_t* buffer);

    // 0 stored, 1 when a callback is stored already (the first one stays).
    int SetStatusCallback(CfuUpdateStatusCallback callback);
    void ClearStatusCallback();

    // Starts (true) or stops (false) the read thread and the send queue around an update.
    void EnableTransport(bool enable);
    // Runs the whole update; a CfuResult.
    int StartUpdate();

    const StoredFilter& GetFilter() const { return filter_; }

private:
    int SendOffer(const std::array<uint8_t, kCfuOfferBytes>& offer, int& offerStatus);
    int SendContent(const std::vector<CfuPayloadRecord>& records);

    void AddPercent(int points);
    void ReportStatus(int status);
    const ReportFilterEntry& Entry(int role) const { return filter_.constraint.entries[role]; }

    int handle_ = -1;
    StoredFilter filter_;
    const CCFUImageMgr& images_;
    CfuVersionReport versionReport_{};
    CfuUpdateStatusCallback callback_ = nullptr;
    CfuUpdateStatus status_{};

    CfuResponseSlot responses_;  // filled on the read thread

    std::unique_ptr<IHidDevice> device_;
    CHidSendRcvMgr sendQueue_;
};
