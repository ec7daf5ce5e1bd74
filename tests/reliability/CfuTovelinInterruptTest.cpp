// Updates run by the updater's own run code (the tovelin run, through libselvrin.so and the
// emulator backend) against CFU targets that a devsim program in a process of its own serves
// and cuts at a random record: pulled out, gone quiet, or restarted. Every cut run must end
// with the update's failure text in red and that result as its outcome (never the success
// line), leave no thread or descriptor of this process behind, and the next run against the
// same target must succeed.
//
// devsim runs apart so that every thread and descriptor this process holds belongs to the
// updater's side. Its waits run on the real clock: a quiet target costs ten 200 ms waits.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <json/json.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/base/Utf.h"
#include "tests/selvrin/CfuTestFiles.h"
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
    const CutCase cases[] = {
        // Gone mid-write: the next send fails, or the write was taken and its answer never
        // comes.
        {"unplug", CutWay::Unplug, {CFU_ERR_CONTENT_SEND, CFU_ERR_CONTENT_TIMEOUT}},
        {"replies stopped", CutWay::StopReplies, {CFU_ERR_CONTENT_TIMEOUT}},
        {"target reset", CutWay::Reset, {CFU_ERR_CONTENT_STATUS}},
    };
    const int runs = RunCount(5);
    std::mt19937_64 random(Seed("tovelin cuts"));
    std::uniform_int_distribution<int> cutAt(1, static_cast<int>(kRecords) - 1);

    // One target per run, each cut at its own record, none plugged in at start.
    Json::Value devices(Json::arrayValue);
    std::vector<int> cutRecords;
    for (const CutCase& cut : cases) {
        for (int run = 0; run < runs; ++run) {
            const int records = cutAt(random);
            cutRecords.push_back(records);
            Json::Value device;
            device["name"] = "cut-" +
                             std::to_string(cutRecords.size() - 1);
            device["model"] = "cfu";
            device["bank"] = 1;
            device["plugged"] = false;
            device[cut.way == CutWay::Unplug        ? "unplugAfterRecords"
                   : cut.way == CutWay::StopReplies ? "stopRepliesAfterRecords"
                                                    : "resetAfterRecords"] = records;
            devices.append(device);
        }
    }
    Json::Value scenario;
    scenario["devices"] = devices;
    const std::filesystem::path scenarioFile = folder_.Path() / "cuts.json";
    std::ofstream(scenarioFile) << scenario.toStyledString();
    DevsimServer devsim;
    ASSERT_TRUE(devsim.Start(scenarioFile, folder_.Path() / "devsim.sock"));

    // What lives as long as the process once first used is there before the first count: the
    // emulator backend's listing, and the window-message queue a log line is posted through.
    ZTQHIDGetDeviceEPPathListSize();
    tovelin::UpdateLog(nullptr).Append(L"", tovelin::kLogBlack);
    const int threads = ThreadCount();
    const int descriptors = OpenDescriptorCount();
    const std::string before = DescribeDescriptors();

    int index = 0;
    for (const CutCase& cut : cases) {
        SCOPED_TRACE(cut.name);
        Tally tally;
        for (int run = 0; run < runs && !HasFailure(); ++run, ++index) {
            const std::string name = "cut-" + std::to_string(index);
            SCOPED_TRACE(name + ", cut after " + std::to_string(cutRecords[index]) + " records");
            ASSERT_TRUE(devsim.Control("plug", name));

            const RunOutcome cutRun = Run();
            tally.Add("result " + std::to_string(cutRun.outcome));
            EXPECT_NE(std::find(cut.results.begin(), cut.results.end(), cutRun.outcome),
                      cut.results.end())
                << "outcome " << cutRun.outcome;
            EXPECT_TRUE(cutRun.Logged(L"Update fail, rst " + std::to_wstring(cutRun.outcome) +
                                          L".\n",
                                      tovelin::kLogRed));
            EXPECT_FALSE(cutRun.LoggedAnywhere(L"升级成功"));
            EXPECT_EQ(ThreadCount(), threads);
            EXPECT_EQ(OpenDescriptorCount(), descriptors) << "before:\n" << before << "after:\n" << DescribeDescriptors();

            if (cut.way == CutWay::Unplug) {
                ASSERT_TRUE(devsim.Control("plug", name));  // the same device, plugged in again
            }
            const RunOutcome next = Run();
            tally.Add(next.outcome == 0 ? "next run succeeded" : "next run failed");
            EXPECT_EQ(next.outcome, 0);
            EXPECT_TRUE(next.Logged(L"升级成功！\n", tovelin::kLogGreen));
            EXPECT_EQ(ThreadCount(), threads);
            EXPECT_EQ(OpenDescriptorCount(), descriptors) << "before:\n" << before << "after:\n" << DescribeDescriptors();
            ASSERT_TRUE(devsim.Control("unplug", name));
        }
        std::printf("tovelin, %s: %d runs: %s\n", cut.name, runs, tally.Text().c_str());
        std::fflush(stdout);
    }
}

}  // namespace
}  // namespace reliability
