/*
 * Turns a 64-byte vendor frame into a titled two-line hex dump for the debug output. The request,
 * reply and damaged-reply entry points differ only in the title they hand on, and the frame itself
 * is only read.
 */
#include "ondrel/device_io/VendorTrace.h"

#include <cstdio>

#include "platform/base/DebugOutput.h"

namespace {

// Our long-standing line format: groups of four bytes, three blanks after the first three
// groups and two after the next.
constexpr const char* kLineFormat =
    "%02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x  "
    "%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x";

void AppendLine(std::string& out, const uint8_t* b) {
    // A line takes 105 characters: 64 hex digits, 24 blanks inside the groups and 17 between them.
    // A wider format must still fit here with its terminating zero.
    char line[160];
    const int written = std::snprintf(
        line, sizeof line, kLineFormat, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9],
        b[10], b[11], b[12], b[13], b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21], b[22],
        b[23], b[24], b[25], b[26], b[27], b[28], b[29], b[30], b[31]);
    if (written > 0) {
        out.append(line, static_cast<size_t>(written));
    }
    out.push_back('\n');
}

void Trace(const char* title, std::span<const uint8_t, 64> frame) {
    if (!platform::IsDebugOutputWanted()) {
        return;  // each exchange would format two dumps for nobody
    }
    std::string text(title);
    text.push_back('\n');
    text += FormatVendorFrameLines(frame);
    platform::DebugOutput(text);
}

}  // namespace

std::string FormatVendorFrameLines(std::span<const uint8_t, 64> frame) {
    std::string out;
    // Two lines with their line feeds make 212 characters, so the string does not grow while it is
    // filled.
    out.reserve(2 * 120);
    AppendLine(out, frame.data());
    AppendLine(out, frame.data() + 32);
    return out;
}

void TraceVendorRequest(std::span<const uint8_t, 64> frame) {
    Trace("命令", frame);
}

void TraceVendorReply(std::span<const uint8_t, 64> frame) {
    Trace("返回", frame);
}

void TraceDamagedReply(std::span<const uint8_t, 64> frame) {
    Trace("vendor reply not taken: its checksum does not match", frame);
}
