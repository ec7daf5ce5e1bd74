#pragma once
// Selvrin, the firmware-update library: finds one HID interface by a stored device constraint
// and updates the device's firmware over it with the Component Firmware Update (CFU) protocol.
//
// Call order of one update: ZTQHIDSetDeviceConstraint, ZTQCFUInit, ZTQHIDGetDeviceEPPathListSize,
// ZTQHIDGetDeviceEPPathList, ZTQCFUSetDeviceConfig, ZTQCFUSetUpdateConfig, ZTQCFUAddImageStart,
// ZTQCFUAddImage, ZTQCFUAddImageStop, ZTQCFUOpenEndPoint, ZTQCFUGetDeivceDescription,
// ZTQCFURegisterUpdateStatusCallback, ZTQCFUStartUpdate, ZTQCFUUnRegisterUpdateStatusCallback,
// ZTQCFUCloseEndPoint, ZTQCFUDeInit.
//
// The library's state is process-wide and unlocked: use it from one thread at a time and run
// one update at a time. The caller owns every buffer it passes; paths are UTF-16, NUL-ended.
// Results are the CfuResult codes unless a function says otherwise.

#include <cstdint>

#include "common/CfuDeviceDescription.h"
#include "common/CfuResult.h"
#include "common/CfuUpdateConfig.h"
#include "common/CfuUpdateStatus.h"
#include "common/DeviceConstraint.h"
#include "common/HIDDeviceInfo.h"

#if defined(SELVRIN_BUILD)
#define SELVRIN_API __attribute__((visibility("default")))
#else
#define SELVRIN_API
#endif

extern "C" {

// Stores the constraint with filter mode 0 (report ids and lengths as given).
SELVRIN_API void ZTQHIDSetDeviceConstraint(DeviceConstraint constraint);
// Ends every endpoint, then stores the CFU mode (0: 20 tries, up to 3 version reads, version
// layout 1; 1: 10 tries, layout 1; 2: 10 tries, layout 2; other: 10 tries, a byte per field).
// Returns the mode.
SELVRIN_API int ZTQCFUInit(int mode);
// Lists the present interfaces, keeps those matching the stored filter, and returns the UTF-16
// units their path list needs (each path with its NUL); 0 when none matches.
SELVRIN_API int ZTQHIDGetDeviceEPPathListSize();
// Copies the kept paths back to back, each NUL-ended: 0, or 1 when the buffer is too small.
SELVRIN_API int ZTQHIDGetDeviceEPPathList(char16_t* buffer, int lengthInUnits);
// Stores the constraint; a non-zero flag resolves report ids and lengths from the interface.
SELVRIN_API void ZTQCFUSetDeviceConfig(DeviceConstraint constraint, uint8_t resolveReports);
// Stores the update configuration; returns its four bytes as one little-endian integer.
SELVRIN_API int ZTQCFUSetUpdateConfig(CfuUpdateConfig config);
// Empties the image list and opens it for adding: 0 or CFU_ERR_IMAGE_ADD_OPEN.
SELVRIN_API int ZTQCFUAddImageStart();
// Reads an offer file (16 bytes) and a payload file (57-byte records) whole and lists them as
// one image: 0, CFU_ERR_IMAGE_LIST_FULL or CFU_ERR_IMAGE_INVALID.
SELVRIN_API int ZTQCFUAddImage(const char16_t* offerPath, const char16_t* payloadPath);
// Closes the image list for adding: 0 or CFU_ERR_IMAGE_ADD_NOT_OPEN.
SELVRIN_API int ZTQCFUAddImageStop();
// Opens the interface, resolves its CFU reports and writes the endpoint's handle. Preset the
// handle to -1: 0 opened; 1 failed (the handle is then -1).
SELVRIN_API int ZTQCFUOpenEndPoint(const char16_t* path, int* handle);
// Fills a CfuDeviceDescription (at least 145 bytes): 0, or 2 when the version report cannot
// be read (or the handle names no open endpoint).
SELVRIN_API int ZTQCFUGetDeivceDescription(int handle, uint8_t* description);
// Stores the status callback: 0, or 1 when one is stored already (or no such endpoint).
SELVRIN_API int ZTQCFURegisterUpdateStatusCallback(int handle, CfuUpdateStatusCallback callback);
// Runs the whole update on the calling thread; the callback runs on it too. One update at a
// time: CFU_ERR_FAILED while another runs (started from a callback).
SELVRIN_API int ZTQCFUStartUpdate(int handle);
// Clears the callback: 0 (also for -1), 1 when the handle names no open endpoint.
SELVRIN_API int ZTQCFUUnRegisterUpdateStatusCallback(int handle);
// Stops reading and closes the interface: 0 (also for -1), 1 when no such endpoint.
SELVRIN_API int ZTQCFUCloseEndPoint(int handle);
// Ends every endpoint.
SELVRIN_API void ZTQCFUDeInit();

// Decodes the offer file's firmware version into A, B, D, C under the current CFU mode:
// 0; -1 the file is missing or not 16 bytes; -2 it is empty.
SELVRIN_API int ZTQCFUGetImageVersion(const char16_t* offerPath, int version[4]);
// Keeps every present HID interface, unfiltered; returns their count (0 on failure).
SELVRIN_API int HIDGetAllDeviceNumber();
// Fills one record per kept interface into `infos` (room for HIDGetAllDeviceNumber() records):
// 0, or 1 when the last one could not be opened.
SELVRIN_API int HIDGetAllDeviceInfo(HIDDeviceInfo* infos);

}  // extern "C"
