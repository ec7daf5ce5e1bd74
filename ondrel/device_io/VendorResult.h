#pragma once
// Result codes of the command channel and of every command builder. They cross into the device
// pages as plain ints, with the values devices and callers rely on.

constexpr int kVendorResultSuccess = 1;           // a reply was read; every packet answered good
constexpr int kVendorResultNothingDone = 0;       // channel closed, or the last read failed
constexpr int kVendorResultWriteFailed = -1;      // the write failed or timed out
constexpr int kVendorResultReceiverOnly = -101;   // receiver answered for a silent device, or a
                                                  // light-frame reply failed its CRC
constexpr int kVendorResultStatusFF = -102;       // reply status 0xFF
constexpr int kVendorResultStatusFE = -103;       // reply status 0xFE
constexpr int kVendorResultBadBlockIndex = -201;  // key-table block index other than 0

// Text of a result code for the debug sink.
const char* VendorResultText(int result);
