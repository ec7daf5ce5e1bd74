#pragma once
// Opening a command channel on a plugged vendor device as the device manager does, shared by
// the channel tests and the channel benchmark.

#include <cstdint>
#include <string>

#include "ondrel/device_io/DevicePath.h"
#include "ondrel/device_io/HidCommandChannel.h"
#include "platform/base/RecursiveLock.h"

// The path of the listed collection of product `pid` with collection number `collection`
// (the vendor collection is 4 on our products); empty when none is listed.
inline std::wstring FindCollectionPath(uint16_t pid, uint16_t collection = 4) {
    CHidEndpoint lister;
    std::wstring found;
    if (!lister.BeginEnumeration())
        return found;
    while (const wchar_t* path = lister.NextInterfacePath()) {
        if (ParsePidFromPath(path) == pid && ParseCollectionFromPath(path) == collection)
            found = path;
    }
    lister.FreeInterfaceList();
    return found;
}

// Opens the wired or the receiver endpoint on `path` under the transport lock, then marks the
// channel open in that link mode. False when the endpoint does not open.
inline bool AttachChannel(CHidCommandChannel& channel, const std::wstring& path, bool receiver) {
    CHidEndpoint& endpoint = receiver ? channel.ReceiverEndpoint() : channel.WiredEndpoint();
    {
        platform::ScopedLock transport(channel.TransportLock());
        if (endpoint.Open(path.c_str(), 1, 1, 1, 0) != 1)
            return false;
    }
    channel.SetOpen(1);
    channel.SetLinkMode(receiver ? 2 : 1);
    return true;
}
