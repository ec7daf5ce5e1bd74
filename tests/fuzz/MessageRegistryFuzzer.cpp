// The registered-message file that every process of the user reads and extends. Input: the
// file as a crashed or foreign writer may have left it.
//
// Checked: a name gets a number of the registered range, the same one at every later reading,
// and no two names share one; a registration that writes leaves whole lines only.
#include <filesystem>
#include <map>
#include <set>

#include "FuzzSupport.h"
#include "platform/ipc/MessageRegistry.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::ipc::MessageRegistry;
    const std::filesystem::path file = fuzz::WriteFile("messages", fuzz::Text(data, size));
    const wchar_t* const names[] = {L"Game_Start", L"WM_HOOK_KEY_SINGLEKEY_MSG",
                                    L"{4695579F-999A-41d4-9FAF-EFFCE93EBE19}"};
    std::map<std::wstring, uint32_t> first;
    for (const wchar_t* name : names) {
        const std::string before = ReadBytes(file);
        const uint32_t number = MessageRegistry::RegisterIn(file, name);
        if (number == 0) {
            continue;  // a full range: nothing to compare
        }
        if (number < 0xC000 || number > 0xFFFF) {
            fuzz::Fail("a number outside the registered range");
        }
        first[name] = number;
        const std::string text = ReadBytes(file);
        if (text != before && (text.empty() || text.back() != '\n')) {
            fuzz::Fail("a registration left the registry file ending in a torn line");
        }
    }
    std::set<uint32_t> numbers;
    for (const auto& [name, number] : first) {
        if (MessageRegistry::RegisterIn(file, name) != number) {
            fuzz::Fail("a later reading gives a name another number");
        }
        if (!numbers.insert(number).second) {
            fuzz::Fail("two names share one number");
        }
    }
    return 0;
}
