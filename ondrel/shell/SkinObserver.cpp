/*
 * Gives the process one shared skin observer, through which receivers are added and skin changes
 * sent out.
 */
#include "ondrel/shell/SkinObserver.h"

SkinObserver& GetSkinObserver() {
    static SkinObserver* observer = new SkinObserver;  // lives until the process ends
    return *observer;
}

void AddSkinReceiver(SkinReceiver* receiver) {
    GetSkinObserver().AddReceiver(receiver);
}

platform::ui::BOOL BroadcastSkinChanged(SkinChangedParam param) {
    return GetSkinObserver().Broadcast(std::move(param));
}
