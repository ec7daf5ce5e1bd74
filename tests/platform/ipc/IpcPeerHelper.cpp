// A second process for the window-message tests: one top-level window "PeerWnd" with the title
// given as argument. It prints "ready <broadcast number> <quit number>", then one line per
// copy-data block ("copydata <dwData> <bytes> <fnv1a>") and per broadcast ("broadcast <w> <l>"),
// and ends its loop on the quit message.

#include <cstdio>
#include <string>

#include "platform/base/Utf.h"
#include "platform/ui/CPaintManagerUI.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

uint32_t Fnv1a(const uint8_t* bytes, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

class PeerWnd : public CWindowWnd {
public:
    UINT broadcastMsg = 0;
    UINT quitMsg = 0;

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            const uint32_t hash = Fnv1a(static_cast<const uint8_t*>(data->lpData), data->cbData);
            std::printf("copydata %lu %u %u\n", static_cast<unsigned long>(data->dwData),
                        data->cbData, hash);
            std::fflush(stdout);
            return static_cast<LRESULT>(hash);
        }
        if (msg == broadcastMsg && broadcastMsg != 0) {
            std::printf("broadcast %lu %ld\n", static_cast<unsigned long>(wParam),
                        static_cast<long>(lParam));
            std::fflush(stdout);
            return 0;
        }
        if (msg == quitMsg && quitMsg != 0) {
            PostQuitMessage(0);
            return 7;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"PeerWnd"; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    PeerWnd window;
    window.broadcastMsg = RegisterWindowMessage(L"ondrel test broadcast");
    window.quitMsg = RegisterWindowMessage(L"ondrel test quit");
    if (!window.Create(nullptr, platform::WideFromUtf8(argv[1]), WS_POPUP, 0)) {
        return 3;
    }
    std::printf("ready %u %u\n", window.broadcastMsg, window.quitMsg);
    std::fflush(stdout);
    CPaintManagerUI::MessageLoop();
    std::printf("bye\n");
    return 0;
}
