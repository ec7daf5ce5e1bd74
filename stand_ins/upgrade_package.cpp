// Stand-in for the per-model firmware upgrade packages the configurator offers for the mice it
// does not update itself (installed under each package's file name in the "Update" folder).
// It updates nothing: it writes its own program name, the working folder it was started in
// and its arguments to the file named by STAND_IN_RECORD, each followed by a NUL byte, and
// exits with 0.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* record = std::getenv("STAND_IN_RECORD");
    if (!record || !*record) {
        return 0;
    }
    std::FILE* file = std::fopen(record, "wb");
    if (!file) {
        return 1;
    }
    char folder[4096] = {};
    if (!getcwd(folder, sizeof(folder) - 1)) {
        folder[0] = '\0';
    }
    std::fwrite(argv[0], 1, std::strlen(argv[0]) + 1, file);
    std::fwrite(folder, 1, std::strlen(folder) + 1, file);
    for (int i = 1; i < argc; ++i) {
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
