/*
 * Moves reports over one open hidraw descriptor. StartInput stores two sinks and starts a reader
 * thread that hands them input reports and the loss of the device, while output and feature
 * transfers run on the calling thread. Close wakes the reader, joins it and only then closes the
 * descriptors; the destructor goes through it too. Since Close waits for the reader, a sink must
 * not call it.
 */
#include "platform/hid/HidrawTransport.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/base/Event.h"
#include "platform/hid/ReportDescriptorParser.h"

namespace platform::hid {

namespace {

// Success here means that the transfer may start. Closing is tested first, so it wins when both
// events are set; an event that is null counts as not set.
HidTransferStatus Early(const HidWait& wait) {
    if (wait.closing && wait.closing->IsSet()) {
        return HidTransferStatus::Closed;
    }
    if (wait.stop && wait.stop->IsSet()) {
        return HidTransferStatus::Stopped;
    }
    return HidTransferStatus::Success;
}

HidTransferStatus Failure(const char* step) {
    // Saved at once, because building the text and logging it can change errno.
    const int error = errno;
    if (error == ENODEV || error == EIO || error == ESHUTDOWN) {
        return HidTransferStatus::Disconnected;
    }
    DebugOutput(std::string("hidraw ") + step + ": " + std::strerror(error) + "\n");
    return HidTransferStatus::Failed;
}

}  // namespace

HidrawTransport::HidrawTransport(int fd, bool usesReportIds)
    : fd_(fd), wake_(eventfd(0, EFD_CLOEXEC)), usesReportIds_(usesReportIds) {}

HidrawTransport::~HidrawTransport() {
    Close();
}

bool HidrawTransport::StartInput(InputSink input, GoneSink gone) {
    // Without the eventfd a reader blocked in poll could not be woken and Close would hang in
    // join. A second start is refused before it can replace sinks the running reader uses.
    if (wake_ < 0 || reader_.joinable()) {
        return false;
    }
    // Both sinks must be in place before the thread starts, since ReadLoop uses them without a
    // lock.
    input_ = std::move(input);
    gone_ = std::move(gone);
    try {
        reader_ = std::thread([this] { ReadLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

HidTransferStatus HidrawTransport::WriteOutput(std::span<const uint8_t> report,
                                               const HidWait& wait) {
    if (const HidTransferStatus early = Early(wait); early != HidTransferStatus::Success) {
        return early;
    }
    // The kernel bounds the transfer itself; the report id byte is 0 for unnumbered reports
    // and the kernel drops it, as the class services do.
    ssize_t written = -1;
    do {
        written = ::write(fd_, report.data(), report.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        return Failure("write");
    }
    if (static_cast<size_t>(written) != report.size()) {
        // errno says nothing about a short write; whatever it holds is stale.
        DebugOutput("hidraw write: short write, " + std::to_string(written) + " of " +
                    std::to_string(report.size()) + " bytes\n");
        return HidTransferStatus::Failed;
    }
    return HidTransferStatus::Success;
}

HidTransferStatus HidrawTransport::SetFeature(std::span<const uint8_t> report,
                                              const HidWait& wait) {
    if (const HidTransferStatus early = Early(wait); early != HidTransferStatus::Success) {
        return early;
    }
    // The ioctl takes a writable buffer and the caller's span is const. The buffer length is
    // encoded in the request number.
    std::vector<uint8_t> copy(report.begin(), report.end());
    const int sent = ioctl(fd_, HIDIOCSFEATURE(copy.size()), copy.data());
    if (sent < 0) {
        return Failure("set feature");
    }
    if (static_cast<size_t>(sent) != copy.size()) {
        DebugOutput("hidraw set feature: short transfer, " + std::to_string(sent) + " of " +
                    std::to_string(copy.size()) + " bytes\n");
        return HidTransferStatus::Failed;
    }
    return HidTransferStatus::Success;
}

HidTransferStatus HidrawTransport::GetFeature(uint8_t reportId, size_t length,
                                              std::vector<uint8_t>& report, const HidWait& wait) {
    if (const HidTransferStatus early = Early(wait); early != HidTransferStatus::Success) {
        return early;
    }
    report.assign(length, 0);
    // The first byte tells the kernel which feature report to fetch; the reply overwrites the
    // buffer, which is then cut to the bytes received.
    report[0] = reportId;
    const int got = ioctl(fd_, HIDIOCGFEATURE(report.size()), report.data());
    if (got < 0) {
        return Failure("get feature");
    }
    report.resize(static_cast<size_t>(got));
    return HidTransferStatus::Success;
}

void HidrawTransport::Close() {
    std::lock_guard<std::mutex> guard(closeLock_);
    // Makes a repeated Close harmless, such as an explicit one followed by the destructor's.
    if (fd_ < 0) {
        return;
    }
    // An eventfd takes an 8-byte count. Nobody reads it back, so it stays readable until the
    // reader sees it.
    if (wake_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
    }
    // The join comes before the closes, or the reader could poll a descriptor number already given
    // to another file.
    if (reader_.joinable()) {
        reader_.join();
    }
    ::close(fd_);
    fd_ = -1;
    if (wake_ >= 0) {
        ::close(wake_);
        wake_ = -1;
    }
}

void HidrawTransport::ReadLoop() {
    // One spare byte in front for the id of unnumbered reports.
    std::vector<uint8_t> buffer(kMaxReportDataBytes + 2);
    uint8_t* data = buffer.data() + 1;
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Tested before the node, so Close ends the loop even with reports queued, and returns
        // without calling the gone sink.
        if (fds[1].revents != 0) {
            return;  // Close
        }
        // Reports still queued are delivered before a hang-up ends the loop.
        if (!(fds[0].revents & POLLIN)) {
            break;
        }
        const ssize_t got = ::read(fd_, data, kMaxReportDataBytes + 1);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            break;
        }
        if (got == 0) {
            continue;
        }
        if (usesReportIds_) {
            input_(std::span<const uint8_t>(data, static_cast<size_t>(got)));
        } else {
            // The read left data from buffer[1] on, so the 0 id goes in front without a copy: 8
            // bytes read are delivered as 9.
            buffer[0] = 0;
            input_(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(got) + 1));
        }
    }
    if (gone_) {
        gone_();
    }
}

}  // namespace platform::hid
