// The corpus replay of the test build: a fuzz target's code, built with the test build's
// compiler and sanitizers, runs once over every file of the folders and files it is given (as
// `scripts/fuzz --replay` does with libFuzzer). A sanitizer report or a failed check of the
// target ends the run; a missing path is a failure too, so a lost seed folder shows.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool RunFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    size_t inputs = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            ok = RunFile(path) && ok;
            ++inputs;
            continue;
        }
        if (!std::filesystem::is_directory(path, error)) {
            std::fprintf(stderr, "no such seed path: %s\n", path.c_str());
            ok = false;
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
            if (entry.is_regular_file()) {
                ok = RunFile(entry.path()) && ok;
                ++inputs;
            }
        }
    }
    std::printf("%zu inputs replayed\n", inputs);
    if (inputs == 0) {
        std::fprintf(stderr, "no seeds\n");
        return 1;
    }
    return ok ? 0 : 1;
}
