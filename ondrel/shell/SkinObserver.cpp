#include "ondrel/shell/SkinObserver.h"

SkinObserver& GetSkinObserver() {
    // Never destroyed: receivers may still unregister during the process's own shut-down.
    static SkinObserver* observer = new SkinObserver;
    return *observer;
}

void AddSkinReceiver(SkinReceiver* receiver) {
    GetSkinObserver().AddReceiver(receiver);
}

void BroadcastSkinChanged(SkinChangedParam param) {
    GetSkinObserver().Broadcast(param);
}
