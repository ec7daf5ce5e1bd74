/*
 * Packs the device type table into a fixed-size block of integers and sends it to another
 * program's window. ExportDeviceTable looks for the window first and builds the block only when it
 * exists.
 */
#include "ondrel/device_io/DeviceTableExport.h"

#include <cstring>

#include "ondrel/device_io/DeviceTypeTable.h"
#include "platform/ui/WindowApi.h"

namespace {

// A value that would cross the end of the block is dropped whole, so a table too long for the
// block cannot write past it.
void PutInt(std::array<uint8_t, kDeviceTableBlockBytes>& block, size_t offset, int32_t value) {
    if (offset + sizeof(value) <= block.size()) {
        std::memcpy(block.data() + offset, &value, sizeof(value));
    }
}

}  // namespace

std::array<uint8_t, kDeviceTableBlockBytes> BuildDeviceTableBlock() {
    std::array<uint8_t, kDeviceTableBlockBytes> block{};
    // The header bytes, each widened to a 32-bit integer.
    constexpr uint8_t kHeader[4] = {2, 3, 0, 2};
    for (size_t i = 0; i < 4; ++i) {
        PutInt(block, i * 4, kHeader[i]);
    }
    const auto table = DeviceTypeTable();
    PutInt(block, 16, static_cast<int32_t>(table.size()));
    for (size_t n = 0; n < table.size(); ++n) {
        // Rows take 12 bytes each from offset 20: row 1 fills 32, 36 and 40. Ten rows end at byte
        // 140, and the block has room for 83 whole rows.
        PutInt(block, 20 + 12 * n, table[n].vid);
        PutInt(block, 24 + 12 * n, table[n].pid);
        PutInt(block, 28 + 12 * n, table[n].kind);
    }
    return block;
}

bool ExportDeviceTable(platform::ui::HWND mainWindow) {
    const platform::ui::HWND tool = platform::ui::FindWindow(nullptr, L"Merrowin");
    if (!tool) {
        return false;
    }
    const auto block = BuildDeviceTableBlock();
    platform::ui::COPYDATASTRUCT data;
    data.dwData = kDeviceTableCopyDataId;
    data.cbData = static_cast<platform::ui::DWORD>(block.size());
    data.lpData = block.data();
    // The message is sent, not posted, because it points at `data` and `block`, which live only
    // until this function returns.
    platform::ui::SendMessage(tool, platform::ui::WM_COPYDATA,
                              reinterpret_cast<platform::ui::WPARAM>(mainWindow),
                              reinterpret_cast<platform::ui::LPARAM>(&data));
    // True means that the window was found; the message's own result is not looked at.
    return true;
}
