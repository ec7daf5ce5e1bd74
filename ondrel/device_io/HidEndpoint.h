#pragma once
// CHidEndpoint: the only object through which the configurator touches a HID interface. One
// instance wraps one opened top-level collection: its path, its handle, attributes and
// capabilities, one report buffer per report type, the button and value capabilities, and a
// table of usage records into which an input report is decoded. The same class lists the
// present interfaces for the polling discovery.
//
// An endpoint that exchanges requests and replies (a command channel's) is opened shared per
// path: every such endpoint of this process on one path uses one handle, and an exchange takes
// the path's turn (WaitExchangeTurn) so that one request at a time is in flight on it and its
// reply is read by its own sender. Other endpoints (input readers, the listing) keep a handle of
// their own.
//
// Threads: transfers and turns may come from any thread, and Close or Reopen from another one.
// Close wakes this endpoint's waiting transfers and turns and returns only once none of them
// still uses the handle; the buffers are released after that, never under a transfer. A handle
// shared with other endpoints stays open for them.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/hid/HidDevice.h"
#include "platform/hid/HidPreparsedData.h"
#include "platform/hid/HidTypes.h"

class CHidPathShare;

// The usage record of an endpoint: one per button capability and per value usage of a report
// type. Button records keep usage min/max and a usage list; value records keep the usage, the
// raw and the scaled value of the last decode.
struct HidUsageRecord {
    uint8_t isButton = 0;
    uint16_t usagePage = 0;
    uint32_t status = 0;  // last status of a decode (platform::hid::HidPStatus)
    uint32_t reportId = 0;
    uint8_t decoded = 0;              // set by a decode, never cleared
    uint32_t usageMin = 0;            // value record: the usage
    uint32_t usageMax = 0;            // value record: the raw value
    uint32_t listLength = 0;          // value record: the scaled value
    std::vector<uint16_t> usageList;  // button records: listLength entries, 0 after the last
};

class CHidEndpoint {
public:
    // The longest device path kept (a Windows path buffer holds 260 wide characters).
    static constexpr size_t kMaxPathChars = 259;

    CHidEndpoint();
    ~CHidEndpoint();
    CHidEndpoint(const CHidEndpoint&) = delete;
    CHidEndpoint& operator=(const CHidEndpoint&) = delete;

    // Listing: the paths of every present interface (one per top-level collection).
    bool BeginEnumeration();
    // The next listed path (owned by the endpoint until FreeInterfaceList); null at the end
    // or when there is no list.
    const wchar_t* NextInterfacePath();
    void FreeInterfaceList();

    // Whether the next Open shares one handle and one exchange turn with every other sharing
    // endpoint of this process opened on the same path with the same access (default: no).
    void SetSharedPerPath(bool shared) { sharedPerPath_ = shared; }

    // Keeps the flags and the path, then Reopen. A path longer than kMaxPathChars is refused
    // and the endpoint stays closed. The share and overlapped flags are kept for Reopen;
    // transfers are always bounded by the stop event and their time-out.
    int Open(const wchar_t* path, int read, int write, int overlapped, int shareReadOnly);
    int Reopen();
    int LoadCaps();
    void FreeReportBuffers();
    void Close();

    // One transfer bounded by the stop event and timeoutMs (-1: none). 1 on success, else 0;
    // the bytes transferred go to *bytes when it is not null.
    int ReadReport(uint8_t* buffer, uint32_t length, uint32_t* bytes, int timeoutMs);
    int WriteReport(const uint8_t* buffer, uint32_t length, uint32_t* bytes, int timeoutMs);

    // The right to run one exchange (a request and the reads of its reply) on the endpoint's
    // path: while it is held no other exchange of this process runs there. It ends with the
    // object. Empty when the endpoint was closed, or closed before the turn came.
    class ExchangeTurn {
    public:
        ExchangeTurn() = default;
        ~ExchangeTurn();
        ExchangeTurn(ExchangeTurn&& other) noexcept;
        ExchangeTurn& operator=(ExchangeTurn&& other) noexcept;
        ExchangeTurn(const ExchangeTurn&) = delete;
        ExchangeTurn& operator=(const ExchangeTurn&) = delete;
        explicit operator bool() const { return share_ != nullptr; }

    private:
        friend class CHidEndpoint;
        explicit ExchangeTurn(std::shared_ptr<CHidPathShare> share);
        std::shared_ptr<CHidPathShare> share_;
    };
    // Waits, without a time-out, until no other exchange runs on the path; Close (from any
    // thread) ends the wait at once with an empty turn.
    ExchangeTurn WaitExchangeTurn();
    // True while the endpoint is open on the handle the turn was taken for (a close or a reopen
    // since then makes it false: the exchange must not go on).
    bool HoldsTurn(const ExchangeTurn& turn) const;
    // Exchanges waiting for the path's turn right now; 0 while closed.
    int ExchangesWaiting() const;

    // Decodes the report into the records of its report id; uses no endpoint state. False when
    // no record has the report's id (nothing decoded), or at the first value record whose raw
    // value cannot be read.
    static bool DecodeInputUsages(const uint8_t* report, uint16_t reportLength,
                                  platform::hid::HidReportType reportType, HidUsageRecord* records,
                                  uint32_t recordCount,
                                  const platform::hid::HidPreparsedData* preparsed);

    // What callers read.
    const wchar_t* DevicePath() const { return devicePath_.c_str(); }
    const platform::hid::HidAttributes& Attributes() const { return attributes_; }
    const platform::hid::HidCaps& Caps() const { return caps_; }
    uint8_t* InputReportBuffer() { return Group(0).reportBuffer.data(); }
    HidUsageRecord* InputRecords() { return Group(0).records.data(); }
    uint32_t InputRecordCount() const { return static_cast<uint32_t>(groups_[0].records.size()); }
    HidUsageRecord* Records(platform::hid::HidReportType type);
    uint32_t RecordCount(platform::hid::HidReportType type) const;
    const platform::hid::HidPreparsedData* PreparsedData() const { return preparsed_.get(); }
    // The handle; null while closed. Shared, so a reader that copied it keeps it alive (the
    // endpoint's close still wakes and ends that reader's transfers on an unshared handle).
    std::shared_ptr<platform::hid::HidDevice> Handle() const;
    bool IsOpen() const { return Handle() != nullptr; }
    int InterfaceNumber() const { return interfaceNumber_; }
    int CollectionNumber() const { return collectionNumber_; }
    int InterfaceListCount() const { return interfaceCount_; }

    // EnumerateHidInterfaces fills the path list.
    friend int EnumerateHidInterfaces(CHidEndpoint& endpoint, int* count);

private:
    struct ReportGroup {
        std::vector<uint8_t> reportBuffer;
        std::vector<HidUsageRecord> records;
        std::vector<platform::hid::HidButtonCaps> buttonCaps;
        std::vector<platform::hid::HidValueCaps> valueCaps;
    };
    ReportGroup& Group(int type) { return groups_[type]; }

    std::vector<std::wstring> interfacePaths_;
    bool hasInterfaceList_ = false;
    int interfaceCount_ = 0;
    uint32_t cursor_ = 0;

    int readAccess_ = 0;
    int writeAccess_ = 0;
    int overlapped_ = 0;
    int shareReadOnly_ = 0;

    // Counts a transfer or a turn wait as a user of the share; null when closed or closing.
    std::shared_ptr<CHidPathShare> BeginUse();
    void EndUse();

    bool sharedPerPath_ = false;
    // Guards the share, the users and the closing count; never held across a transfer.
    mutable std::mutex handleLock_;
    std::condition_variable idle_;  // signalled when users_ drops
    std::shared_ptr<CHidPathShare> share_;
    int users_ = 0;
    int closing_ = 0;
    std::wstring devicePath_;
    std::shared_ptr<const platform::hid::HidPreparsedData> preparsed_;
    platform::hid::HidCaps caps_;
    platform::hid::HidAttributes attributes_;
    ReportGroup groups_[3];
    int interfaceNumber_ = 0;
    int collectionNumber_ = 0;

    // Set while Close runs: it ends this endpoint's waiting transfers and turns.
    platform::Event stopEvent_{platform::Event::Reset::Manual};
};

// Fills the endpoint's path list with the paths of all present HID interfaces; 1 on success
// with *count the number of paths, 0 (and an empty list) when the listing failed.
int EnumerateHidInterfaces(CHidEndpoint& endpoint, int* count);
