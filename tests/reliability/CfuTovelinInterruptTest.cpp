// Updates run by the updater's own run code (the tovelin run, through libselvrin.so and the
// emulator backend) against CFU targets that a devsim program in a process of its own serves
// and cuts at a random record: pulled out, gone quiet, or restarted. Every cut run must end
// with the update's failure text in red and that result as its outcome (never the success
// line), leave no thread or descriptor of this process behind, and the next run against the
// same target must succeed.
//
// devsim runs apart so that every thread and descriptor this process holds belongs to the
// updater's side. Its waits run on the real clock: a quiet target costs ten 200 ms waits.
// The program itself, started as users start it, goes through the same cuts with its
// embedded image.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CfuCuts.h"
#include "ChildProcess.h"
#include "ReliabilityRuns.h"
#include "Selvrin.h"
#include "tests/selvrin/CfuTestFiles.h"
#include "tests/tovelin/TovelinProcess.h"
#include "tovelin/FirmwareUpdateRun.h"
#include "tovelin/UpdateLog.h"

namespace reliability {
namespace {

constexpr uint32_t kNewVersion = 0x01020000;
constexpr size_t kRecords = 160;
const std::string kDevsim = DEVSIM_PROGRAM;

// A devsim program serving a scenario on a private socket until this object goes.
class DevsimServer {
public:
    bool Start(const std::filesystem::path& scenario, const std::filesystem::path& socket) {
        socket_ = socket.string();
        std::string line;
        if (!process_.Start(kDevsim, {"--socket", socket_, scenario.string()})) {
            return false;
        }
        // It says so once it serves.
        return process_.ReadLine(line) && line.find("serving") != std::string::npos;
    }
    bool Control(const char* verb, const std::string& name) {
        return RunToEnd(kDevsim, {"--socket", socket_, verb, name}) == 0;
    }
    ~DevsimServer() { process_.Stop(SIGTERM); }

private:
    ChildProcess process_;
    std::string socket_;
};

// Standard output goes nowhere while a run prints its progress lines.
class QuietOutput {
public:
    QuietOutput() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietOutput() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
};

struct RunOutcome {
    int outcome = 0;
    std::vector<tovelin::LogLine> log;
    bool Logged(const std::wstring& text, uint32_t colour) const {
        return std::any_of(log.begin(), log.end(), [&](const tovelin::LogLine& line) {
            return line.text == text && line.colour == colour;
        });
    }
    bool LoggedAnywhere(const std::wstring& text) const {
        return std::any_of(log.begin(), log.end(), [&](const tovelin::LogLine& line) {
            return line.text.find(text) != std::wstring::npos;
        });
    }
};

const CutCase kCutCases[] = {
    // Gone mid-write: the next send fails, or the write was taken and its answer never comes.
    {"unplug", CutWay::Unplug, {CFU_ERR_CONTENT_SEND, CFU_ERR_CONTENT_TIMEOUT}},
    {"replies stopped", CutWay::StopReplies, {CFU_ERR_CONTENT_TIMEOUT}},
    {"target reset", CutWay::Reset, {CFU_ERR_CONTENT_STATUS}},
};

// A scenario of `runs` targets per way of cutting, "cut-0" on in the order of kCutCases, none
// plugged in at start, each running bank 1 and cut at a random record of an image of
// `records`. The record counts at which they cut, by target.
std::vector<int> WriteCutScenario(const std::filesystem::path& file, int runs, size_t records,
                                  std::mt19937_64& random) {
    std::uniform_int_distribution<int> cutAt(1, static_cast<int>(records) - 1);
    Json::Value devices(Json::arrayValue);
    std::vector<int> cuts;
    for (const CutCase& cut : kCutCases) {
        for (int run = 0; run < runs; ++run) {
            cuts.push_back(cutAt(random));
            Json::Value device;
            device["name"] = "cut-" + std::to_string(cuts.size() - 1);
            device["model"] = "cfu";
            device["bank"] = 1;
            device["plugged"] = false;
            device[cut.way == CutWay::Unplug        ? "unplugAfterRecords"
                   : cut.way == CutWay::StopReplies ? "stopRepliesAfterRecords"
                                                    : "resetAfterRecords"] = cuts.back();
            devices.append(device);
        }
    }
    Json::Value scenario;
    scenario["devices"] = devices;
    std::ofstream(file) << scenario.toStyledString();
    return cuts;
}

// The colour a log line of this LogColour has in the program's transcript.
std::string TranscriptColour(uint32_t logColour) {
    char text[8];
    std::snprintf(text, sizeof(text), "%06X",
                  static_cast<unsigned>(tovelin::LogDisplayColour(logColour) & 0xFFFFFF));
    return text;
}

// Each way of cutting in turn, `runs` times over the scenario's targets in order: the target
// plugged in, `startCut` runs the update the target cuts, the target plugged in again where
// the cut pulled it out, `startNext` runs the next update against it, and the target goes out.
// Both check their run and add what they saw to the tally, printed per way of cutting under
// `who`.
template <typename StartCut, typename StartNext>
void CutAndTally(const char* who, int runs, const std::vector<int>& cutRecords,
                 DevsimServer& devsim, StartCut startCut, StartNext startNext) {
    int index = 0;
    for (const CutCase& cut : kCutCases) {
        SCOPED_TRACE(cut.name);
        Tally tally;
        for (int run = 0; run < runs && !::testing::Test::HasFailure(); ++run, ++index) {
            const std::string name = "cut-" + std::to_string(index);
            SCOPED_TRACE(name + ", cut after " + std::to_string(cutRecords[index]) + " records");
            ASSERT_TRUE(devsim.Control("plug", name));
            startCut(cut, tally);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            if (cut.way == CutWay::Unplug) {
                ASSERT_TRUE(devsim.Control("plug", name));  // the same device, plugged in again
            }
            startNext(tally);
            ASSERT_TRUE(devsim.Control("unplug", name));
        }
        std::printf("%s, %s: %d runs: %s\n", who, cut.name, runs, tally.Text().c_str());
        std::fflush(stdout);
    }
}

class CfuTovelinInterruptTest : public ::testing::Test {
protected:
    void SetUp() override {
        input_.offerPath = folder_.Write("cut.offer.bin", cfutest::MakeOffer(kNewVersion, 0));
        input_.payloadPath = folder_.Write("cut.payload.bin", cfutest::MakePayload(kRecords));
        input_.filter = {0x320F, 0x2289, 0x0104, 0xFF0B, 2};
        input_.timing = {0, 0};  // no pauses: the waits are not what is tested here
        setenv("HID_BACKEND", "emulator", 1);
        setenv("DEVSIM_SOCKET", (folder_.Path() / "devsim.sock").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("HID_BACKEND");
        unsetenv("DEVSIM_SOCKET");
    }

    RunOutcome Run() {
        tovelin::UpdateLog log(nullptr);
        RunOutcome run;
        {
            QuietOutput quiet;
            run.outcome = tovelin::RunFirmwareUpdate(input_, log);
        }
        run.log = log.TakeLines();
        return run;
    }

    cfutest::TempFolder folder_;
    tovelin::UpdateRunInput input_;
};

TEST_F(CfuTovelinInterruptTest, ACutUpdateShowsItsFailureLeavesNothingBehindAndTheNextRunSucceeds) {
    const int runs = RunCount(5);
    std::mt19937_64 random(Seed("tovelin cuts"));
    const std::filesystem::path scenarioFile = folder_.Path() / "cuts.json";
    const std::vector<int> cutRecords = WriteCutScenario(scenarioFile, runs, kRecords, random);
    DevsimServer devsim;
    ASSERT_TRUE(devsim.Start(scenarioFile, folder_.Path() / "devsim.sock"));

    // What lives as long as the process once first used is there before the first count: the
    // emulator backend's listing, and the window-message queue a log line is posted through.
    ZTQHIDGetDeviceEPPathListSize();
    tovelin::UpdateLog(nullptr).Append(L"", tovelin::kLogBlack);
    const int threads = ThreadCount();
    const int descriptors = OpenDescriptorCount();
    const std::string before = DescribeDescriptors();

    CutAndTally(
        "tovelin", runs, cutRecords, devsim,
        [&](const CutCase& cut, Tally& tally) {
            const RunOutcome cutRun = Run();
            tally.Add("result " + std::to_string(cutRun.outcome));
            EXPECT_NE(std::find(cut.results.begin(), cut.results.end(), cutRun.outcome),
                      cut.results.end())
                << "outcome " << cutRun.outcome;
            EXPECT_TRUE(cutRun.Logged(
                L"Update fail, rst " + std::to_wstring(cutRun.outcome) + L".\n", tovelin::kLogRed));
            EXPECT_FALSE(cutRun.LoggedAnywhere(L"升级成功"));
            EXPECT_EQ(ThreadCount(), threads);
            EXPECT_EQ(OpenDescriptorCount(), descriptors) << "before:\n"
                                                          << before << "after:\n"
                                                          << DescribeDescriptors();
        },
        [&](Tally& tally) {
            const RunOutcome next = Run();
            tally.Add(next.outcome == 0 ? "next run succeeded" : "next run failed");
            EXPECT_EQ(next.outcome, 0);
            EXPECT_TRUE(next.Logged(L"升级成功！\n", tovelin::kLogGreen));
            EXPECT_EQ(ThreadCount(), threads);
            EXPECT_EQ(OpenDescriptorCount(), descriptors) << "before:\n"
                                                          << before << "after:\n"
                                                          << DescribeDescriptors();
        });
}

TEST_F(CfuTovelinInterruptTest, TheProgramShowsACutUpdateAsFailedAndItsNextStartSucceeds) {
    // The program sends its embedded image and waits out its success line, so a start costs
    // seconds: the program runs a twentieth of the count, at least one per way of cutting.
    const int runs = std::max(1, RunCount(20) / 20);
    const size_t records = std::filesystem::file_size(std::filesystem::path(TOVELIN_IMAGE_DIR) /
                                                      "ImgPacketFile.payload.bin") /
                           57;
    ASSERT_GT(records, 1u);
    std::mt19937_64 random(Seed("tovelin program cuts"));
    const std::filesystem::path scenarioFile = folder_.Path() / "program-cuts.json";
    const std::vector<int> cutRecords = WriteCutScenario(scenarioFile, runs, records, random);
    DevsimServer devsim;
    ASSERT_TRUE(devsim.Start(scenarioFile, folder_.Path() / "devsim.sock"));
    tovelintest::ScratchFolder scratch;
    const auto start = [&] {
        return tovelintest::RunProgram(
            TOVELIN_PROGRAM,
            {{"HID_BACKEND", "emulator"},
             {"DEVSIM_SOCKET", (folder_.Path() / "devsim.sock").string()},
             {"TMPDIR", scratch.Path().string()},
             {"XDG_RUNTIME_DIR", scratch.Path().string()},
             {"LANG", "C"},
             {"LC_ALL", ""},
             {"LC_MESSAGES", ""},
             {"DISPLAY", ""},
             {"WAYLAND_DISPLAY", ""}},
            scratch.Path());
    };

    CutAndTally(
        "tovelin program", runs, cutRecords, devsim,
        [&](const CutCase& cut, Tally& tally) {
            const tovelintest::ProgramRun cutRun = start();
            EXPECT_EQ(cutRun.exitCode, 2);
            std::string shown;
            for (int result : cut.results) {
                const std::string text = "Update fail, rst " + std::to_string(result) + ".\n";
                if (cutRun.LogText().find(text) != std::string::npos) {
                    shown = text;
                    tally.Add("result " + std::to_string(result));
                }
            }
            ASSERT_FALSE(shown.empty()) << cutRun.LogText();
            EXPECT_EQ(cutRun.ColourOf(shown), TranscriptColour(tovelin::kLogRed));
            EXPECT_EQ(cutRun.LogText().find("升级成功"), std::string::npos);
        },
        [&](Tally& tally) {
            const tovelintest::ProgramRun next = start();
            tally.Add(next.exitCode == 0 ? "next start succeeded" : "next start failed");
            EXPECT_EQ(next.exitCode, 0) << next.LogText();
            EXPECT_EQ(next.ColourOf("升级成功！\n"), TranscriptColour(tovelin::kLogGreen));
        });
}

}  // namespace
}  // namespace reliability
