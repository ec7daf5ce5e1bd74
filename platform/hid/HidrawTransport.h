#pragma once
// One open /dev/hidrawN. A reader thread waits on the node and on a wake-up counter, so Close
// ends it at once; the kernel keeps a queue of reports per open file for it. Reports of a
// descriptor without report ids get a 0 id byte in front, so they look like every backend's.

#include <mutex>
#include <thread>

#include "platform/hid/HidBackend.h"

namespace platform::hid {

class HidrawTransport final : public IHidTransport {
public:
    // Takes the open file descriptor.
    HidrawTransport(int fd, bool usesReportIds);
    ~HidrawTransport() override;

    bool StartInput(InputSink input, GoneSink gone) override;
    HidTransferStatus WriteOutput(std::span<const uint8_t> report, const HidWait& wait) override;
    HidTransferStatus SetFeature(std::span<const uint8_t> report, const HidWait& wait) override;
    HidTransferStatus GetFeature(uint8_t reportId, size_t length, std::vector<uint8_t>& report,
                                 const HidWait& wait) override;
    void Close() override;

private:
    void ReadLoop();

    std::mutex closeLock_;
    int fd_ = -1;
    int wake_ = -1;
    bool usesReportIds_;
    InputSink input_;
    GoneSink gone_;
    std::thread reader_;
};

}  // namespace platform::hid
