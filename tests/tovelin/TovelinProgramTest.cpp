// The tovelin program as users run it, against CFU targets that devsim serves on a private
// socket (HID_BACKEND=emulator): its log (through the test hook's transcript), its standard
// output, the files it writes and what the emulated target ends up holding.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "TovelinProcess.h"
#include "devsim/ModelCatalog.h"
#include "devsim/Scenario.h"
#include "devsim/models/cfu/CfuUpdateTarget.h"
#include "tests/devsim/ServedDevsim.h"

namespace {

using tovelintest::ProgramRun;

// Log colours as drawn on the theme.
constexpr const char* kText = "E7E9EE";
constexpr const char* kError = "FF5A5F";
constexpr const char* kWarning = "FFB020";
constexpr const char* kSuccess = "3DDC84";

const std::filesystem::path kSourceDir = TOVELIN_SOURCE_DIR;
const std::filesystem::path kImageDir = TOVELIN_IMAGE_DIR;

std::shared_ptr<devsim::CfuUpdateTarget> ScenarioTarget() {
    devsim::ModelCatalog catalog;
    devsim::RegisterBuiltInModels(catalog);
    devsim::Scenario scenario;
    std::string error;
    if (!devsim::Scenario::Load(kSourceDir / "devsim/scenarios/tovelin.json", catalog, scenario,
                                error) ||
        scenario.Devices().empty()) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return std::dynamic_pointer_cast<devsim::CfuUpdateTarget>(scenario.Devices()[0].model);
}

// The data bytes of a payload file's records, by address offset (what the target holds).
std::vector<uint8_t> PayloadData(const std::string& payload) {
    std::vector<uint8_t> data;
    for (size_t offset = 0; offset + 57 <= payload.size(); offset += 57) {
        const auto* record = reinterpret_cast<const uint8_t*>(payload.data() + offset);
        data.insert(data.end(), record + 5, record + 5 + record[4]);
    }
    return data;
}

// Positions of texts in the log, in the order given; fails when one is missing or out of order.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& texts) {
    size_t from = 0;
    for (const std::string& text : texts) {
        const size_t at = log.find(text, from);
        ASSERT_NE(at, std::string::npos) << "\"" << text << "\" missing after offset " << from
                                         << " in:\n" << log;
        from = at + text.size();
    }
}

class TovelinProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(devsim_.IsServing()) << devsim_.Error();
        devsim_.UninstallBackend();
    }

    ProgramRun Run(const std::vector<std::string>& arguments = {}) {
        return tovelintest::RunProgram(TOVELIN_PROGRAM,
                                       {{"HID_BACKEND", "emulator"},
                                        {"DEVSIM_SOCKET", devsim_.Socket().string()},
                                        {"TMPDIR", scratch_.Path().string()},
                                        {"XDG_RUNTIME_DIR", scratch_.Path().string()},
                                        {"LANG", "C"},
                                        {"LC_ALL", ""},
                                        {"LC_MESSAGES", ""},
                                        {"DISPLAY", ""},
                                        {"WAYLAND_DISPLAY", ""}},
                                       scratch_.Path(), arguments);
    }

    std::filesystem::path PrivateFolder() const {
        return scratch_.Path() / ("ondrel-" + std::to_string(getuid()));
    }

    tovelintest::ScratchFolder scratch_;
    ServedDevsim devsim_;
};

TEST_F(TovelinProgramTest, AStartUpdatesTheScenarioTargetWithTheEmbeddedImage) {
    auto target = ScenarioTarget();
    ASSERT_TRUE(target);
    ASSERT_NE(devsim_.Host()->Plug(target), 0u);

    const ProgramRun run = Run();

    EXPECT_EQ(run.exitCode, 0) << run.output;
    ExpectInOrder(run.LogText(), {"准备升级\n", "升级中...\n", "升级成功！\n"});
    EXPECT_EQ(run.ColourOf("准备升级"), kText);
    EXPECT_EQ(run.ColourOf("升级中..."), kWarning);
    EXPECT_EQ(run.ColourOf("升级成功！"), kSuccess);
    EXPECT_EQ(run.LogText().find("fail"), std::string::npos) << run.LogText();
    ExpectInOrder(run.output, {"Test 1", "Device Description", "Current Bank: 1",
                               "FwVersion: 1.0.0.0", "Download", "percentage: 100, status: 0"});

    // The target now runs the image's version from the bank it wrote, holding every record.
    EXPECT_EQ(target->FirmwareVersion(), 0x01020000u);
    EXPECT_EQ(target->Bank(), 0);
    EXPECT_EQ(target->ContentPacketsSeen(), 3527);
    EXPECT_EQ(target->WrittenImage(),
              PayloadData(tovelintest::ReadFile(kImageDir / "ImgPacketFile.payload.bin")));
}

TEST_F(TovelinProgramTest, TheEmbeddedFilesAreWrittenUnderTheirNamesIntoThePrivateFolder) {
    const ProgramRun run = Run();  // no device: the files are written at start all the same
    ASSERT_EQ(run.exitCode, 2);

    struct stat folder {};
    ASSERT_EQ(stat(PrivateFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    const struct {
        const char* name;
        std::filesystem::path expected;
    } files[] = {
        {"ImgPacketFile.offer.bin", kImageDir / "ImgPacketFile.offer.bin"},
        {"ImgPacketFile.payload.bin", kImageDir / "ImgPacketFile.payload.bin"},
        {"DeviceInfo.txt", kSourceDir / "tovelin/res/DeviceInfo.txt"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string written = tovelintest::ReadFile(PrivateFolder() / file.name);
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, tovelintest::ReadFile(file.expected));
    }
    EXPECT_EQ(tovelintest::ReadFile(PrivateFolder() / "ImgPacketFile.offer.bin").size(), 16u);
    EXPECT_EQ(tovelintest::ReadFile(PrivateFolder() / "ImgPacketFile.payload.bin").size(),
              3527u * 57u);
    EXPECT_EQ(tovelintest::ReadFile(PrivateFolder() / "DeviceInfo.txt"),
              "0x320f\r\n0x2289\r\n0x0104\r\n0xff0b\r\n0x02\r\n");
}

TEST_F(TovelinProgramTest, NoMatchingDeviceEndsTheRunAtOnce) {
    devsim::CfuTargetConfig otherProduct;
    otherProduct.productId = 0x226B;  // not the filter's product
    ASSERT_NE(devsim_.Host()->Plug(std::make_shared<devsim::CfuUpdateTarget>(otherProduct)), 0u);

    // The configurator starts the updater with this parameter; it changes nothing.
    const ProgramRun run = Run({"On the upgrade"});

    EXPECT_EQ(run.exitCode, 2);
    ExpectInOrder(run.LogText(), {"准备升级\n", "Find no device\n"});
    EXPECT_EQ(run.ColourOf("Find no device"), kError);
    EXPECT_NE(run.output.find("Find no device."), std::string::npos);
    EXPECT_EQ(run.output.find("Device Description"), std::string::npos);
}

TEST_F(TovelinProgramTest, FailedUpdatesShowTheirResultInRedAndEnd) {
    struct Case {
        const char* name;
        devsim::CfuTargetConfig config;
        std::vector<std::string> results;  // any of these log texts
    };
    devsim::CfuTargetConfig runningBank0;
    runningBank0.bank = 0;  // the embedded image is for bank 0: nothing to write
    devsim::CfuTargetConfig unplugged;
    unplugged.bank = 1;
    unplugged.unplugAfterRecords = 300;
    const Case cases[] = {
        {"target in bank 0", runningBank0, {"Update fail, rst 17.\n"}},
        // Gone mid-write: the next send fails (7) or its answer never comes (6).
        {"unplugged during the run", unplugged, {"Update fail, rst 7.\n", "Update fail, rst 6.\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = std::make_shared<devsim::CfuUpdateTarget>(c.config);
        ASSERT_NE(devsim_.Host()->Plug(target), 0u);

        const ProgramRun run = Run();

        EXPECT_EQ(run.exitCode, 2);
        const std::string log = run.LogText();
        std::string shown;
        for (const std::string& result : c.results) {
            if (log.find(result) != std::string::npos) {
                shown = result;
            }
        }
        ASSERT_FALSE(shown.empty()) << log;
        ExpectInOrder(log, {"准备升级\n", shown});
        EXPECT_EQ(run.ColourOf(shown), kError);
        EXPECT_EQ(log.find("升级成功"), std::string::npos);
        EXPECT_EQ(target->FirmwareVersion(), 0x01000000u);
        devsim_.Host()->UnplugAll();
    }
}

}  // namespace
