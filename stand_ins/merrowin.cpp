// Stand-in for the factory tool that reads the configurator's device table. It opens its own
// window titled "Merrowin", finds the configurator's window by title (the first argument,
// default "BRENVO Gaming Mouse Driver"), sends it the registered device-table request and
// checks the block that comes back by WM_COPYDATA: dwData 5, 1024 bytes, the header values
// 2, 3, 0, 2, a row count that fits, and zeros after the rows. It prints one line per row
// ("row N VID PID KIND", hexadecimal ids) and exits with 0 for a good block, 1 for a bad one,
// 2 when the configurator's window is not found and 3 when no block came back.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/ui/CWindowWnd.h"
#include "platform/ui/WindowApi.h"

using namespace platform::ui;

namespace {

constexpr size_t kBlockBytes = 1024;
constexpr uintptr_t kDeviceTableId = 5;
constexpr size_t kFirstRowOffset = 20;
constexpr size_t kRowBytes = 12;

int32_t IntAt(const std::vector<uint8_t>& block, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, block.data() + offset, sizeof(value));
    return value;
}

// Empty when the block is good, else what is wrong with it.
std::string CheckBlock(uintptr_t id, const std::vector<uint8_t>& block) {
    if (id != kDeviceTableId) {
        return "dwData is " + std::to_string(id);
    }
    if (block.size() != kBlockBytes) {
        return "the block has " + std::to_string(block.size()) + " bytes";
    }
    const int32_t header[4] = {2, 3, 0, 2};
    for (size_t i = 0; i < 4; ++i) {
        if (IntAt(block, i * 4) != header[i]) {
            return "header value " + std::to_string(i) + " is " + std::to_string(IntAt(block, i * 4));
        }
    }
    const int32_t rows = IntAt(block, 16);
    if (rows < 0 || static_cast<size_t>(rows) > (kBlockBytes - kFirstRowOffset) / kRowBytes) {
        return "row count " + std::to_string(rows);
    }
    for (size_t i = kFirstRowOffset + kRowBytes * static_cast<size_t>(rows); i < kBlockBytes; ++i) {
        if (block[i] != 0) {
            return "byte " + std::to_string(i) + " after the rows is not zero";
        }
    }
    return {};
}

class MerrowinWnd : public CWindowWnd {
public:
    bool received = false;
    uintptr_t id = 0;
    std::vector<uint8_t> block;

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COPYDATA && lParam != 0) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            const auto* bytes = static_cast<const uint8_t*>(data->lpData);
            received = true;
            id = data->dwData;
            block.assign(bytes, bytes + (bytes ? data->cbData : 0));
            return 1;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::wstring GetWindowClassName() const override { return L"MerrowinWnd"; }
};

}  // namespace

int main(int argc, char** argv) {
    const std::wstring target =
        argc > 1 ? platform::WideFromUtf8(argv[1]) : std::wstring(L"BRENVO Gaming Mouse Driver");
    MerrowinWnd window;
    if (!window.Create(nullptr, L"Merrowin", WS_POPUP, 0)) {
        std::fprintf(stderr, "merrowin: no window of its own\n");
        return 3;
    }
    const HWND configurator = FindWindow(nullptr, target.c_str());
    if (!configurator) {
        std::fprintf(stderr, "merrowin: the configurator's window is not there\n");
        return 2;
    }
    const UINT request = RegisterWindowMessage(L"{4695579F-999A-41d4-9FAF-EFFCE93EBF18}");
    // The configurator answers while it handles the request, so the block has come in by the
    // time the send returns (sends to this window are handled while the send waits).
    SendMessage(configurator, request, 0, 0);
    if (!window.received) {
        std::fprintf(stderr, "merrowin: no device table came back\n");
        return 3;
    }
    const std::string fault = CheckBlock(window.id, window.block);
    if (!fault.empty()) {
        std::fprintf(stderr, "merrowin: bad device table: %s\n", fault.c_str());
        return 1;
    }
    const int32_t rows = IntAt(window.block, 16);
    for (int32_t n = 0; n < rows; ++n) {
        const size_t offset = kFirstRowOffset + kRowBytes * static_cast<size_t>(n);
        std::printf("row %d %04X %04X %d\n", n, static_cast<unsigned>(IntAt(window.block, offset)),
                    static_cast<unsigned>(IntAt(window.block, offset + 4)),
                    IntAt(window.block, offset + 8));
    }
    return 0;
}
