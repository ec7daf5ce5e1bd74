// Stand-in for the maker's packaging tool: it does no packaging; it writes the arguments it
// was started with to the file named by STAND_IN_RECORD, each followed by a NUL byte (so an
// argument holding blanks or line breaks stays one argument), and exits with 0.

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
    for (int i = 1; i < argc; ++i) {
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
