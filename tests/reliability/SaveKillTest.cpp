// Saves that survive a kill: a child process saves one kind of file over and over and is
// killed with SIGKILL at a random point of a random save. Afterwards the file must be the one
// before the cut save (old) or the one the cut save wrote (new), byte for byte as the writer
// writes it, and the program's reader must read it as that content; a save that had returned
// before the kill must have left the new one, and the file keeps the mode it had.
//
// The kill lands a random number of spin steps (no clock) after the child announced the save;
// the bound of that number follows the saves, shrinking while kills land after the announced
// save ended and growing while they land inside it, so the kills spread over the whole save.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "ReliabilityRuns.h"
#include "SaveKinds.h"
#include "tests/selvrin/CfuTestFiles.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

const std::string kChild = SAVE_CHILD_PROGRAM;
constexpr fs::perms kUserMode =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Files the writer left beside the target: its temporary files are named "." + name + ".XXXXXX".
int TemporaryFiles(const fs::path& folder, const std::string& name) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("." + name + ".", 0) == 0) {
            ++count;
        }
    }
    return count;
}

void Spin(uint64_t steps) {
    volatile uint64_t sink = 0;
    for (uint64_t i = 0; i < steps; ++i) {
        sink = sink + i;
    }
}

struct Markers {
    unsigned long long lastBegun = 0;
    bool lastEnded = false;
    bool Take(const std::string& line) {
        unsigned long long save = 0;
        char what = 0;
        if (std::sscanf(line.c_str(), "%c %llu", &what, &save) != 2) {
            return false;
        }
        if (what == 'b') {
            lastBegun = save;
            lastEnded = false;
        } else if (what == 'e' && save == lastBegun) {
            lastEnded = true;
        }
        return true;
    }
};

TEST(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewFileWholeAndTheProgramReadsIt) {
    const int runs = RunCount(10);
    std::mt19937_64 random(Seed("save kills"));
    std::uniform_int_distribution<unsigned long long> cutSave(1, 3);

    for (const SaveKind& kind : SaveKinds()) {
        SCOPED_TRACE(kind.name);
        // What the writer leaves for each variant when it saves over the other one.
        cfutest::TempFolder reference;
        ASSERT_TRUE(!kind.prepare || kind.prepare(reference.Path()));
        std::string variantBytes[2];
        ASSERT_TRUE(kind.save(reference.Path(), 1));
        for (int v : {0, 1}) {
            ASSERT_TRUE(kind.save(reference.Path(), v));
            variantBytes[v] = Bytes(reference.Path() / kind.fileName);
            ASSERT_EQ(kind.read(reference.Path()), v);
        }
        ASSERT_NE(variantBytes[0], variantBytes[1]);
        ASSERT_NE(variantBytes[0].size(), variantBytes[1].size());

        cfutest::TempFolder folder;
        ASSERT_TRUE(!kind.prepare || kind.prepare(folder.Path()));
        Tally tally;
        uint64_t spinBound = uint64_t{1} << 20;
        for (int run = 0; run < runs && !HasFailure(); ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            ASSERT_TRUE(kind.save(folder.Path(), 0));  // save 0: the child starts from it
            // A mode of the user's choosing, which every save keeps.
            fs::permissions(folder.Path() / kind.fileName, kUserMode);

            ChildProcess child;
            ASSERT_TRUE(child.Start(kChild, {kind.name, folder.Path().string()}));
            const unsigned long long cut = cutSave(random);
            Markers markers;
            std::string line;
            while (!(markers.lastBegun == cut && !markers.lastEnded)) {
                ASSERT_TRUE(child.ReadLine(line)) << "the child ended before save " << cut;
                ASSERT_TRUE(markers.Take(line)) << line;
            }
            Spin(std::uniform_int_distribution<uint64_t>(0, spinBound)(random));
            const int status = child.Stop(SIGKILL);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            while (child.ReadLine(line)) {
                ASSERT_TRUE(markers.Take(line)) << line;
            }

            const int newer = static_cast<int>(markers.lastBegun % 2);
            const std::string bytes = Bytes(folder.Path() / kind.fileName);
            std::string outcome;
            int holds = -1;
            if (bytes == variantBytes[newer]) {
                holds = newer;
                outcome = markers.lastEnded ? "new, between saves" : "new, save cut";
            } else if (bytes == variantBytes[1 - newer] && !markers.lastEnded) {
                holds = 1 - newer;
                outcome = "old, save cut";
            } else {
                outcome = "neither";
            }
            tally.Add(outcome);
            EXPECT_NE(holds, -1) << "after save " << markers.lastBegun
                                 << (markers.lastEnded ? " ended" : " was cut") << ": "
                                 << bytes.size() << " bytes, the variants have "
                                 << variantBytes[0].size() << " and " << variantBytes[1].size();
            EXPECT_EQ(kind.read(folder.Path()), holds);
            EXPECT_EQ(fs::status(folder.Path() / kind.fileName).permissions(), kUserMode);
            // A kill after the announced save had ended says the bound outruns this kind's
            // saves; one inside it lets the bound reach further.
            const bool pastTheSave = markers.lastBegun > cut || markers.lastEnded;
            spinBound = pastTheSave ? std::max<uint64_t>(spinBound / 2, 64)
                                    : std::min<uint64_t>(spinBound * 2, uint64_t{1} << 32);
        }
        std::printf("%s: %d kills: %s; temporary files left beside it: %d\n", kind.name, runs,
                    tally.Text().c_str(), TemporaryFiles(folder.Path(), kind.fileName));
        std::fflush(stdout);
    }
}

}  // namespace
}  // namespace reliability
