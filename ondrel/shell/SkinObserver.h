#pragma once
// The process-wide skin-change broadcast: the skin chooser tells every registered receiver
// (the main window) of a new background colour or image. The observer is made on first use
// and lives until the process ends. UI thread only.

#include <cstdint>
#include <string>

#include "platform/ui/ObserverImpl.h"

struct SkinChangedParam {
    bool colourFlag = false;  // true: a plain background colour; false: a background image
    uint32_t colour = 0;      // ARGB
    std::wstring imagePath;
};

using SkinObserver = platform::ui::ObserverImpl<bool, SkinChangedParam>;
using SkinReceiver = platform::ui::ReceiverImpl<bool, SkinChangedParam>;

SkinObserver& GetSkinObserver();
void AddSkinReceiver(SkinReceiver* receiver);
// Every registered receiver's Receive with a copy of the value.
void BroadcastSkinChanged(SkinChangedParam param);
