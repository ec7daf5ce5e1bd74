// The child of the kill test: saves one kind of file over and over, alternating its two
// variants, until it is killed. Around each save it writes a line to standard output, "b N"
// before save N begins and "e N" once it has returned, so the test knows which saves began
// and which ended before the kill. Save N writes variant N % 2; the folder holds variant 0
// (save 0) when the child starts.
//
//   reliability_save_child KIND FOLDER

#include <unistd.h>

#include <cstdio>
#include <string>

#include "SaveKinds.h"

namespace {

bool Say(char what, unsigned long long save) {
    char line[32];
    const int length = std::snprintf(line, sizeof(line), "%c %llu\n", what, save);
    return write(STDOUT_FILENO, line, static_cast<size_t>(length)) == length;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: reliability_save_child KIND FOLDER\n", stderr);
        return 2;
    }
    const reliability::SaveKind* kind = reliability::FindSaveKind(argv[1]);
    if (!kind) {
        std::fprintf(stderr, "reliability_save_child: no kind \"%s\"\n", argv[1]);
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    for (unsigned long long save = 1;; ++save) {
        if (!Say('b', save)) {
            return 3;
        }
        if (!kind->save(folder, static_cast<int>(save % 2))) {
            std::fprintf(stderr, "reliability_save_child: save %llu of %s failed\n", save,
                         kind->name);
            return 4;
        }
        if (!Say('e', save)) {
            return 3;
        }
    }
}
