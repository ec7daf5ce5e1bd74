// Our audio library's own behaviour: the headset card's mixer follows the microphone and
// monitoring properties (through an injected mixer here: no machine of ours has the card), and
// the properties survive in a file that is replaced whole and read as empty when damaged.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stand_ins/osconflib/ConfLibStandIn.h"
#include "tests/platform/base/TestFolder.h"

namespace {

using osconflib::ConfLibStandIn;
using osconflib::PropertyStore;

class RecordingMixer : public osconflib::IHeadsetMixer {
public:
    explicit RecordingMixer(std::vector<std::string>& log, bool takes = true) : log_(log), takes_(takes) {}
    bool SetMicLevel(float level) override { return Note("mic level " + std::to_string(level)); }
    bool SetMicMuted(bool muted) override { return Note(std::string("mic muted ") + (muted ? "1" : "0")); }
    bool SetMonitorLevel(float level) override { return Note("monitor level " + std::to_string(level)); }
    bool SetMonitorMuted(bool muted) override { return Note(std::string("monitor muted ") + (muted ? "1" : "0")); }

private:
    bool Note(std::string line) {
        log_.push_back(std::move(line));
        return takes_;
    }
    std::vector<std::string>& log_;
    bool takes_;
};

ConfLibDeviceId Endpoint(ConfLibStandIn& library, int flow) {
    ConfLibDeviceId id{};
    EXPECT_EQ(library.GetDeviceById(flow, 0, &id), 0);
    return id;
}

int WriteInt(ConfLibStandIn& library, const ConfLibDeviceId& id, const char16_t* name, int32_t value) {
    uint8_t buffer[64] = {};
    std::memcpy(buffer, &value, sizeof(value));
    void* pointer = buffer;
    return library.PropertyControl(id, name, &pointer, nullptr, 1);
}

int WriteFloat(ConfLibStandIn& library, const ConfLibDeviceId& id, const char16_t* name, float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return WriteInt(library, id, name, bits);
}

// The text a read gives, or "(failed)".
std::string Read(ConfLibStandIn& library, const ConfLibDeviceId& id, const char16_t* name) {
    char16_t buffer[128] = {};
    void* pointer = buffer;
    if (library.PropertyControl(id, name, &pointer, nullptr, 0) != 0) {
        return "(failed)";
    }
    std::string text;
    for (const char16_t* at = buffer; *at; ++at) {
        text.push_back(static_cast<char>(*at));
    }
    return text;
}

TEST(ConfLibStandInTest, TheHeadsetCardsMixerFollowsTheMicrophoneAndMonitoring) {
    std::vector<std::string> log;
    ConfLibStandIn library(PropertyStore({}), std::make_unique<RecordingMixer>(log));
    const ConfLibDeviceId render = Endpoint(library, 0);
    const ConfLibDeviceId capture = Endpoint(library, 1);
    EXPECT_EQ(render.words[1], 1u);
    EXPECT_EQ(render.words[3], 1u);
    EXPECT_EQ(capture.words[1], 2u);

    EXPECT_EQ(WriteFloat(library, capture, u"VolumeScalarControl", 0.5f), 0);
    EXPECT_EQ(WriteInt(library, capture, u"MuteControl", 1), 0);
    EXPECT_EQ(WriteFloat(library, capture, u"AAVolumeScalarControl", 0.25f), 0);
    EXPECT_EQ(WriteInt(library, capture, u"AAMuteControl", 0), 0);
    // The equaliser has no signal path: it is only kept.
    EXPECT_EQ(WriteInt(library, render, u"EQ_Slider3", -4), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"mic level 0.500000", "mic muted 1", "monitor level 0.250000",
                                             "monitor muted 0"}));
    EXPECT_EQ(Read(library, capture, u"VolumeScalarControl"), "0.5");
    EXPECT_EQ(Read(library, render, u"EQ_Slider3"), "-4");

    // A card that refuses the change: the write fails and the old value stays.
    library.SetMixer(std::make_unique<RecordingMixer>(log, false));
    EXPECT_NE(WriteFloat(library, Endpoint(library, 1), u"VolumeScalarControl", 0.9f), 0);
    EXPECT_EQ(Read(library, Endpoint(library, 1), u"VolumeScalarControl"), "0.5");

    // Without the card there are no endpoints, and an identity it never gave is refused.
    library.SetMixer(nullptr);
    int32_t count = -1;
    EXPECT_EQ(library.GetDeviceCount(0, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_NE(WriteInt(library, capture, u"MuteControl", 0), 0);
}

TEST(ConfLibStandInTest, PropertiesSurviveInAFileAndADamagedFileReadsAsEmpty) {
    TestFolder folder;
    const auto file = folder.Path() / "osConfLib" / "properties.json";
    {
        std::vector<std::string> log;
        ConfLibStandIn library(PropertyStore(file), std::make_unique<RecordingMixer>(log));
        EXPECT_EQ(Read(library, Endpoint(library, 0), u"EQ_Slider1"), "(failed)") << "never set";
        EXPECT_EQ(WriteInt(library, Endpoint(library, 0), u"EQ_Slider1", 7), 0);
    }
    {
        std::vector<std::string> log;
        ConfLibStandIn again(PropertyStore(file), std::make_unique<RecordingMixer>(log));
        EXPECT_EQ(Read(again, Endpoint(again, 0), u"EQ_Slider1"), "7");
    }
    // Only the file itself is in the folder: the rewrite left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    for (const char* damage : {"{\"render\": {\"EQ_Slider1\": ", "[1, 2]", "\x01\x02garbage"}) {
        SCOPED_TRACE(damage);
        std::ofstream(file, std::ios::trunc) << damage;
        std::vector<std::string> log;
        ConfLibStandIn damaged(PropertyStore(file), std::make_unique<RecordingMixer>(log));
        EXPECT_EQ(Read(damaged, Endpoint(damaged, 0), u"EQ_Slider1"), "(failed)");
        EXPECT_EQ(WriteInt(damaged, Endpoint(damaged, 0), u"EQ_Slider2", 3), 0) << "and is written anew";
    }
}

}  // namespace
