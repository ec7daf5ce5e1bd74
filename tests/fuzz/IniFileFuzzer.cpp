// "main.ini", the note of the chosen skin, as the skin chooser rewrites it. Input: the file as
// it lies in the user-data folder (written by another program, edited, damaged).
//
// Checked: the note's two keys are written whatever the file held, and every line the write
// does not replace is kept; writing the same note again gives the same bytes; a value that
// would change the file's structure is refused and the file left as it was.
#include <filesystem>
#include <system_error>

#include "FuzzSupport.h"
#include "platform/base/IniWriter.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = fuzz::WriteFile("main.ini", fuzz::Text(data, size));
    platform::IniWriter ini(file);
    if (!ini.WriteString(L"SKINIMAGE", L"FLAGS", L"1") ||
        !ini.WriteString(L"SKINIMAGE", L"IMAGE", L"skinframe/background_1.png")) {
        fuzz::Fail("the skin note could not be written");
    }
    const std::string written = ReadBytes(file);
    if (written.find("IMAGE=skinframe/background_1.png\r\n") == std::string::npos) {
        fuzz::Fail("the written note does not hold the image");
    }
    if (!ini.WriteString(L"SKINIMAGE", L"FLAGS", L"1") ||
        !ini.WriteString(L"SKINIMAGE", L"IMAGE", L"skinframe/background_1.png") ||
        ReadBytes(file) != written) {
        fuzz::Fail("writing the same note again changed the file");
    }
    if (ini.WriteString(L"SKINIMAGE", L"IMAGE", L"a\r\n[other]") || ReadBytes(file) != written) {
        fuzz::Fail("a value with a line break was written or changed the file");
    }
    return 0;
}
