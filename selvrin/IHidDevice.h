#pragma once
// One opened HID interface as the update uses it. CHIDDevice implements it on platform/hid; the
// update endpoint sees only this interface, so it owns whichever implementation its manager's
// factory makes.

#include <cstdint>
#include <functional>
#include <string>

#include "common/ReportFilterEntry.h"

class IHidDevice {
public:
    // Receives each input report on the read thread: the bytes and their count. A count of 0
    // with no bytes means the device is gone. Must not block.
    using ReportHandler = std::function<void(const uint8_t* bytes, uint16_t length)>;

    virtual ~IHidDevice() = default;

    // 0 opened, 1 failed.
    [[nodiscard]] virtual int Open(const std::u16string& path) = 0;
    virtual bool IsOpen() const = 0;
    // true: starts the read thread; false: stops it and joins it. 0, or 1 when already so.
    virtual int EnableRead(bool enable) = 0;
    // Stops reading and closes the interface; 0.
    virtual int Close() = 0;

    // 0 installed, 1 when a handler is installed already.
    virtual int SetReportHandler(ReportHandler handler) = 0;
    virtual void ClearReportHandler() = 0;

    // Transfers of whole reports, byte 0 the report id: 0 done, 2 failed.
    [[nodiscard]] virtual int SetOutputReport(const uint8_t* bytes, uint16_t length) = 0;
    [[nodiscard]] virtual int SetFeature(const uint8_t* bytes, uint16_t length) = 0;
    [[nodiscard]] virtual int GetFeature(uint8_t* buffer, uint16_t length) = 0;

    // Fills the entry's report id and whole report length (report id included) from the first
    // value capability of its usage in its report type; false, entry unchanged, when none.
    [[nodiscard]] virtual bool GetReportInfo(ReportFilterEntry& entry) = 0;
};
