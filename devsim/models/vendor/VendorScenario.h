#pragma once
// Scenario entries of the vendor-protocol products (see devsim/Scenario.h for the file):
//
//   {"name": "mouse", "model": "vendor-mouse", "productId": "0x2289", "firmware": "0x209",
//    "wirelessMode": 4, "sensor": "0x3950", "battery": 85, "awake": true,
//    "faults": [{"fault": "status-fe", "command": "0x06", "skip": 1, "count": 1}],
//    "unplugAfter": 0, "unasked": [{"afterMs": 500, "report": "sync"}]}
//   {"name": "dongle", "model": "vendor-receiver", "productId": "0x228A", "version": "0x110",
//    "receiverClass": 3, "inRange": true, "paired": "mouse"}
//   {"name": "kb", "model": "vendor-keyboard"}  (ids 0:0 unless "vendorId" and "productId")
//   {"name": "kb-radio", "model": "vendor-keyboard-receiver", "paired": "kb", "inRange": true}
//   {"name": "pad", "model": "vendor-mousepad", "battery": 60, "phoneType": 1}
//   {"name": "hs", "model": "vendor-headset"}
//
// Every option is optional except a receiver's product id. "paired" names an earlier
// vendor-mouse or vendor-keyboard entry (the receiver then reaches that same device, whose
// memory it shares with its cable model) or is an object with a mouse's options. Faults:
// "no-reply", "late-reply" (with "delayMs"), "foreign-reply" (with "foreignReplies"),
// "bad-integrity", "status-ff", "status-fe", "short-reply" (with "shortBytes", 1-63, default
// 8), "unplug-before-reply"; each with optional "command", "skip", "count"
// (-1: every matching exchange). Faults act on the traffic of the entry's own connection: a
// receiver's faults on what goes through the receiver, its mouse's on the mouse's cable.
// "unasked" lists reports the device sends by itself, each "afterMs" after every plug-in
// (report texts: UnaskedReports.h).

#include <memory>
#include <string>

#include <json/json.h>

#include "devsim/DeviceModel.h"

namespace devsim {

std::shared_ptr<DeviceModel> VendorMouseFromScenario(const Json::Value& entry, std::string& error);
std::shared_ptr<DeviceModel> VendorReceiverFromScenario(const Json::Value& entry,
                                                        std::string& error);
std::shared_ptr<DeviceModel> VendorKeyboardFromScenario(const Json::Value& entry,
                                                        std::string& error);
std::shared_ptr<DeviceModel> VendorKeyboardReceiverFromScenario(const Json::Value& entry,
                                                                std::string& error);
std::shared_ptr<DeviceModel> VendorMousePadFromScenario(const Json::Value& entry,
                                                        std::string& error);
std::shared_ptr<DeviceModel> VendorHeadsetFromScenario(const Json::Value& entry,
                                                       std::string& error);

}  // namespace devsim
