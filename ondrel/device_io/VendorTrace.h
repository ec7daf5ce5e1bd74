#pragma once
// The debug dump of the command traffic: "命令" before each request and "返回" before each reply,
// each followed by the frame as two lines of 32 bytes. Light frames are never dumped (they run
// at up to a hundred frames a second and would drown the rest).

#include <cstdint>
#include <span>
#include <string>

// The two lines of a 64-byte frame (bytes 0-31 and 32-63), each ending in a line feed.
std::string FormatVendorFrameLines(std::span<const uint8_t, 64> frame);

void TraceVendorRequest(std::span<const uint8_t, 64> frame);
void TraceVendorReply(std::span<const uint8_t, 64> frame);
// A reply not taken because its checksum does not match its bytes.
void TraceDamagedReply(std::span<const uint8_t, 64> frame);
