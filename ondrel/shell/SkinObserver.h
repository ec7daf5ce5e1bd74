#pragma once
// The process-wide skin-change broadcast: the skin chooser tells every receiver (the main
// window) of a new background colour or image. UI thread only.

#include <string>

#include "platform/ui/ObserverImpl.h"
#include "platform/ui/UiTypes.h"

struct SkinChangedParam {
    bool isColor = false;            // true: a plain background colour; false: an image
    platform::ui::DWORD color = 0;   // ARGB
    std::wstring imagePath;
};

using SkinObserver = platform::ui::ObserverImpl<platform::ui::BOOL, SkinChangedParam>;
using SkinReceiver = platform::ui::ReceiverImpl<platform::ui::BOOL, SkinChangedParam>;

// Created on the first call, kept until the process ends.
SkinObserver& GetSkinObserver();
void AddSkinReceiver(SkinReceiver* receiver);
platform::ui::BOOL BroadcastSkinChanged(SkinChangedParam param);
