#pragma once
// One opened HID interface as the update uses it, on platform/hid: writes output and feature
// reports, reads feature reports, looks up report ids and lengths in the capabilities, and
// runs a read thread that hands every input report to the installed handler.
//
// Open, Close, EnableRead and the transfers are called from the thread that runs the update;
// the handler runs on the read thread.

#include <memory>
#include <mutex>
#include <string>

#include "platform/base/WorkerThread.h"
#include "platform/hid/HidDevice.h"
#include "selvrin/IHidDevice.h"

class CHIDDevice final : public IHidDevice {
public:
    CHIDDevice() = default;
    ~CHIDDevice() override;

    int Open(const std::u16string& path) override;
    bool IsOpen() const override;
    int EnableRead(bool enable) override;
    int Close() override;

    int SetReportHandler(ReportHandler handler) override;
    void ClearReportHandler() override;

    int SetOutputReport(const uint8_t* bytes, uint16_t length) override;
    int SetFeature(const uint8_t* bytes, uint16_t length) override;
    int GetFeature(uint8_t* buffer, uint16_t length) override;
    bool GetReportInfo(ReportFilterEntry& entry) override;

    const std::u16string& GetPath() const { return path_; }
    // True while the read thread runs: from EnableRead(true) until it is stopped, or until it
    // ended on its own (the device gone, or reads failing again and again).
    bool IsReadThreadRunning() const { return readThread_.IsRunning(); }

private:
    void ReadThreadProc(platform::Event& stop);
    void Deliver(const uint8_t* bytes, uint16_t length);

    std::u16string path_;
    std::shared_ptr<platform::hid::HidDevice> device_;
    bool reading_ = false;
    platform::WorkerThread readThread_{"cfu read"};

    std::mutex handlerMutex_;  // guards handler_ between the read thread and its owner
    ReportHandler handler_;
};
