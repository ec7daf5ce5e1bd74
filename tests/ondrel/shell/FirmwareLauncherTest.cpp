// The firmware launcher: which program a reported version leads to (boundary versions of every
// row), which facts of the page are asked, and what confirm and cancel do.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <optional>
#include <string>
#include <vector>

#include "ondrel/shell/FirmwareLaunchTable.h"
#include "ondrel/shell/FirmwareLauncher.h"
#include "platform/base/Event.h"
#include "platform/base/Folders.h"
#include "platform/base/RecordingProcessLauncher.h"

namespace {

// The instance folder must end in a separator, because the working folder is this text with the
// relative part put straight after it: "Update\" gives "/opt/ondrel\Update\".
const std::wstring kInstance = L"/opt/ondrel\\";

// One row of input and the expected choice. The staging test walks the same rows, so a program
// added here must also be staged.
struct LaunchCase {
    int32_t productId;
    int32_t version;
    uint16_t subId;
    bool highSpeed;
    // 0 gives the "_cn" file name; 1 and 2 both give "_en". The updater's name is the same for
    // either.
    int languageIndex;
    FirmwareProgram program;
    const wchar_t* file;    // expected file name, empty for none
    const wchar_t* folder;  // expected working folder, empty for none
};

// Rows come in pairs around a boundary: for 0x225A version 0x117 still gets the package and 0x118
// gets nothing. The last row, version -1, holds only while versions are compared as signed
// numbers; read as unsigned, -1 would lie far above the threshold.
const LaunchCase kCases[] = {
    // The updater: any version but the expected one, per sensor.
    {0x2289, 0x209, 0x3950, false, 0, FirmwareProgram::None, L"", L""},
    {0x2289, 0x208, 0x3950, false, 0, FirmwareProgram::Tovelin, L"tovelin", L"/opt/ondrel\\Update\\Quenta_3950\\"},
    {0x2289, 0x20A, 0x3950, false, 1, FirmwareProgram::Tovelin, L"tovelin", L"/opt/ondrel\\Update\\Quenta_3950\\"},
    {0x2289, 0x207, 0x3395, false, 0, FirmwareProgram::None, L"", L""},
    {0x2289, 0x209, 0x3395, false, 1, FirmwareProgram::Tovelin, L"tovelin", L"/opt/ondrel\\Update\\Quenta_3395\\"},
    {0x2289, 0x100, 0x1234, false, 0, FirmwareProgram::None, L"", L""},
    // Packages: strictly below the threshold; the language picks the file-name form.
    {0x225A, 0x117, 0, false, 0, FirmwareProgram::Package225A, L"upgrade_225a_cn", L"/opt/ondrel\\Update\\"},
    {0x225A, 0x117, 0, false, 1, FirmwareProgram::Package225A, L"upgrade_225a_en", L"/opt/ondrel\\Update\\"},
    {0x225A, 0x118, 0, false, 1, FirmwareProgram::None, L"", L""},
    {0x2271, 0x100, 0, false, 0, FirmwareProgram::Package2271, L"upgrade_2271_cn", L"/opt/ondrel\\Update\\"},
    {0x2271, 0x101, 0, false, 0, FirmwareProgram::None, L"", L""},
    {0x225B, 0x10F, 0, false, 2, FirmwareProgram::Package225B, L"upgrade_225b_en", L"/opt/ondrel\\Update\\"},
    {0x225B, 0x110, 0, false, 0, FirmwareProgram::None, L"", L""},
    {0x2260, 0x107, 0, true, 0, FirmwareProgram::Package2260HighSpeed, L"upgrade_2260_hs_cn", L"/opt/ondrel\\Update\\"},
    {0x2260, 0x107, 0, false, 0, FirmwareProgram::Package2260Standard, L"upgrade_2260_cn", L"/opt/ondrel\\Update\\"},
    {0x2260, 0x108, 0, true, 0, FirmwareProgram::None, L"", L""},
    {0x1234, 0x001, 0x3950, true, 0, FirmwareProgram::None, L"", L""},
    {0x225A, -1, 0, false, 0, FirmwareProgram::Package225A, L"upgrade_225a_cn", L"/opt/ondrel\\Update\\"},
};

TEST(FirmwareLaunchTable, ChoosesProgramAndFolderByProductVersionAndFacts) {
    for (const LaunchCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "product 0x" << c.productId << " version 0x"
                                          << c.version << " sub-id 0x" << c.subId);
        // The facts are callbacks, so counting the calls shows which of them the choice really
        // asked for.
        int subIdReads = 0;
        int receiverQueries = 0;
        FirmwareLaunchFacts facts;
        facts.sensorSubId = [&] {
            ++subIdReads;
            return c.subId;
        };
        facts.isHighSpeedReceiver = [&] {
            ++receiverQueries;
            return c.highSpeed;
        };
        const FirmwareLaunchChoice choice =
            ChooseFirmwareLaunch(c.productId, c.version, c.languageIndex, kInstance, facts);
        EXPECT_EQ(choice.program, c.program);
        EXPECT_EQ(choice.programFile, c.file);
        EXPECT_EQ(choice.workingFolder, c.folder);
        // The page is asked only what the product's rows need.
        if (c.productId != 0x2289) {
            EXPECT_EQ(subIdReads, 0);
        }
        // The receiver matters just for 0x2260, and there only below 0x108, where it picks between
        // the two packages. At 0x108 nothing is offered, so the question must not be asked; below
        // it, it is asked once.
        if (!(c.productId == 0x2260 && c.version < 0x108)) {
            EXPECT_EQ(receiverQueries, 0);
        } else {
            EXPECT_EQ(receiverQueries, 1);
        }
    }
}

// Every program a row may start, in either file-name form, is staged where the launch will
// look for it: the build's program folder holds each one, runnable, and nothing else.
TEST(FirmwareLaunchTable, EveryProgramARowStartsIsStagedInItsFolder) {
    // Ends in a separator like kInstance, and its length is used below to cut the instance folder
    // off again.
    const std::wstring instance = platform::WideFromPath(ONDREL_STAGE_DIR) + L"\\";
    const std::vector<FirmwareProgramPlace> places = FirmwareProgramPlaces();
    for (const LaunchCase& c : kCases) {
        if (c.program == FirmwareProgram::None) {
            continue;
        }
        FirmwareLaunchFacts facts;
        facts.sensorSubId = [&c] { return c.subId; };
        facts.isHighSpeedReceiver = [&c] { return c.highSpeed; };
        // Both name forms are tried for each row, whatever language the row itself names.
        for (int languageIndex : {0, 1}) {
            const FirmwareLaunchChoice choice =
                ChooseFirmwareLaunch(c.productId, c.version, languageIndex, instance, facts);
            // The choice is wide text with backslashes; access needs the real path of the file.
            const std::filesystem::path program =
                platform::PathFromWide(choice.workingFolder + choice.programFile);
            SCOPED_TRACE(program.string());
            EXPECT_EQ(access(program.c_str(), X_OK), 0) << "not staged, or not runnable";
            // Without the instance prefix the path has the form of the places list, for example
            // "Update\Quenta_3950\tovelin".
            const std::wstring relative = choice.workingFolder.substr(instance.size()) + choice.programFile;
            // Exactly one, so a place that is missing from the list and one listed twice both
            // fail.
            EXPECT_EQ(std::count(places.begin(), places.end(), FirmwareProgramPlace{c.program, relative}),
                      1);
        }
    }
    // The stage's Update folder holds the places and nothing more.
    size_t staged = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(ONDREL_STAGE_DIR) / "Update")) {
        // Folders are walked but not counted; a program may be staged as a file or as a link to
        // one.
        staged += entry.is_symlink() || entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(staged, places.size());
    // Both forms of each package, one updater per model folder.
    EXPECT_EQ(places.size(), 2u + 2u * 5u);
}

// Empty callbacks must not be called. Without a sensor id no updater can be chosen, while an
// unknown receiver counts as not high speed.
TEST(FirmwareLaunchTable, MissingFactsOfferNothingForTheUpdaterAndTheStandardPackage) {
    EXPECT_EQ(ChooseFirmwareLaunch(0x2289, 0x100, 0, kInstance, {}).program, FirmwareProgram::None);
    EXPECT_EQ(ChooseFirmwareLaunch(0x2260, 0x100, 0, kInstance, {}).program,
              FirmwareProgram::Package2260Standard);
}

class FirmwareLauncherTest : public ::testing::Test {
protected:
    FirmwareLauncherTest() : override_(launcher_) {}

    // Steps that record instead of acting, with the user's answer fixed in advance. They refer to
    // the fixture's members and so must not outlive it.
    FirmwareLaunchSteps Steps(unsigned answer) {
        FirmwareLaunchSteps steps;
        steps.showNoDeviceLink = [this] { ++panelShown_; };
        steps.askUser = [this, answer] {
            ++questions_;
            return answer;
        };
        // Just notes the code, so the test goes on after a cancel and can tell "not called" from
        // "called with 0".
        steps.exitProcess = [this](int code) { exitCode_ = code; };
        return steps;
    }

    platform::RecordingProcessLauncher launcher_;
    // Declared after launcher_, so it is built after the launcher it refers to and is destroyed
    // before it.
    platform::ScopedProcessLauncherOverride override_;
    int panelShown_ = 0;
    int questions_ = 0;
    std::optional<int> exitCode_;
};

TEST_F(FirmwareLauncherTest, ConfirmStartsTheProgramWithItsArgumentAndFolder) {
    // Version 0x208 differs from the 0x209 expected for sensor 0x3950, so the updater is offered.
    // The second fact, the receiver, stays empty because this product does not need it.
    const FirmwareLaunchChoice choice = ChooseFirmwareLaunch(0x2289, 0x208, 1, L"/opt/ondrel/", {
        [] { return uint16_t{0x3950}; }, {}});
    EXPECT_TRUE(RunFirmwareLaunch(choice, Steps(1)));
    EXPECT_EQ(panelShown_, 1);
    EXPECT_EQ(questions_, 1);
    EXPECT_FALSE(exitCode_.has_value());
    const auto launches = launcher_.Launches();
    ASSERT_EQ(launches.size(), 1u);
    // The program is passed by its bare name and the folder separately, with the backslashes of
    // the choice turned into slashes.
    EXPECT_EQ(launches[0].program, std::filesystem::path("tovelin"));
    EXPECT_EQ(launches[0].arguments, std::vector<std::wstring>{L"On the upgrade"});
    EXPECT_EQ(launches[0].workingFolder, std::filesystem::path("/opt/ondrel/Update/Quenta_3950/"));
}

TEST_F(FirmwareLauncherTest, AConfirmedProgramThatDoesNotStartIsToldAndTheProgramGoesOn) {
    // The launcher still records the request but reports that nothing started.
    launcher_.SetStarts(false);
    int told = 0;
    FirmwareLaunchSteps steps = Steps(1);
    steps.showProgramMissing = [&told] { ++told; };
    // For sensor 0x3395 the expected version is 0x207, so 0x208 leads to the updater here too.
    const FirmwareLaunchChoice choice = ChooseFirmwareLaunch(0x2289, 0x208, 0, L"/opt/ondrel/", {
        [] { return uint16_t{0x3395}; }, {}});
    EXPECT_FALSE(RunFirmwareLaunch(choice, steps));
    EXPECT_EQ(launcher_.Launches().size(), 1u);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(exitCode_.has_value()) << "the configurator keeps running";
}

TEST_F(FirmwareLauncherTest, CancelStartsNothingAndEndsTheProgram) {
    // 1 is the confirming answer; both 0 and 2 must count as a cancel.
    for (unsigned answer : {0u, 2u}) {
        // Cleared so that the second round cannot pass on the exit code left by the first.
        exitCode_.reset();
        const FirmwareLaunchChoice choice = ChooseFirmwareLaunch(0x225A, 0x117, 0, L"/opt/ondrel/", {});
        EXPECT_FALSE(RunFirmwareLaunch(choice, Steps(answer)));
        EXPECT_EQ(exitCode_, 0);
    }
    EXPECT_TRUE(launcher_.Launches().empty());
    // Once per round: the panel is shown even when the user then cancels.
    EXPECT_EQ(panelShown_, 2);
}

TEST_F(FirmwareLauncherTest, NoMatchingRowAsksNothing) {
    // 0x118 is the threshold itself and the package needs a version below it, so the choice is
    // None and none of the steps may run.
    const FirmwareLaunchChoice choice = ChooseFirmwareLaunch(0x225A, 0x118, 0, L"/opt/ondrel/", {});
    EXPECT_FALSE(RunFirmwareLaunch(choice, Steps(1)));
    EXPECT_EQ(panelShown_, 0);
    EXPECT_EQ(questions_, 0);
    EXPECT_FALSE(exitCode_.has_value());
    EXPECT_TRUE(launcher_.Launches().empty());
}

}  // namespace

namespace {

// Starts for real through the process launcher and keeps the process ids, so the test can
// wait for the child to end.
class WaitingLauncher final : public platform::IProcessLauncher {
public:
    platform::LaunchResult Launch(const platform::LaunchRequest& request) override {
        const platform::LaunchResult result = real_.Launch(request);
        // A launch that failed has no process to wait for, so its id is not kept.
        if (result.started) {
            started_.push_back(result.processId);
        }
        return result;
    }
    // True when at least one process was started and each ended with exit code 0. An empty list
    // gives false, so a launch that did not happen cannot pass as a success.
    bool WaitAll() {
        for (int pid : started_) {
            int exitCode = -1;
            if (!real_.WaitForExit(pid, platform::kInfinite, exitCode) || exitCode != 0) {
                return false;
            }
        }
        return !started_.empty();
    }

private:
    platform::ProcessLauncher real_;
    std::vector<int> started_;
};

// The package stand-in, installed under a package's name in the update folder, is found there
// by its bare name and runs in that folder with the one argument.
TEST(FirmwareLauncherProcess, ConfirmedPackageRunsInItsFolderWithItsArgument) {
    // The process id in the name keeps test runs at the same time out of each other's folders.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("ondrel-launch-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Update");
    // Language index 1 below leads to this "_en" name, so the copy must carry it.
    std::filesystem::copy_file(UPGRADE_STAND_IN, root / "Update/upgrade_225a_en",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path record = root / "record";
    // Set before the launch so that the child inherits it, and removed once the child has ended.
    setenv("STAND_IN_RECORD", record.c_str(), 1);

    const std::wstring instance = platform::WideFromPath(root) + L"\\";
    const FirmwareLaunchChoice choice = ChooseFirmwareLaunch(0x225A, 0x100, 1, instance, {});
    FirmwareLaunchSteps steps;
    steps.askUser = [] { return 1u; };
    steps.exitProcess = [](int) { ADD_FAILURE() << "confirm must not end the program"; };
    WaitingLauncher launcher;
    platform::ScopedProcessLauncherOverride override(launcher);
    ASSERT_TRUE(RunFirmwareLaunch(choice, steps));
    // The record is complete only after the child has ended, so this wait must come before the
    // file is read.
    ASSERT_TRUE(launcher.WaitAll());
    unsetenv("STAND_IN_RECORD");

    std::ifstream in(record, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Built by count, because a "\0" literal would give an empty string.
    const std::string nul(1, '\0');
    // The child may see its folder with links resolved, so the expected path is resolved as well.
    const std::string folder = std::filesystem::canonical(root / "Update").string();
    // The zero bytes on both sides make the folder and the argument match as whole entries, one
    // directly after the other.
    EXPECT_NE(bytes.find(nul + folder + nul + "On the upgrade" + nul), std::string::npos);
    // With an error code a failed clean-up does not throw and cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

}  // namespace
