// The recoil file rules on their own: names only for real guns, the check that guards every
// file from outside (a hostile corpus of truncated, huge, mistyped and out-of-range files),
// and a bullet read from and written into a document.

#include <json/json.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

#include "ondrel/editors/RecoilFile.h"

namespace {

// Tests the recoil file functions on bytes and JSON documents in memory, with no window. The
// shipped defaults are read from disk, and the damaged files are glued together from raw JSON
// fragments, so any member can be given any type or number. CheckRecoilBytes judges a whole file,
// while WriteRecoilBullet and ReadRecoilBullet map one bullet to six events in a row, so bullet n
// starts at event 6 * n. A default that cannot be opened reads as an empty string and makes the
// calling test fail.
std::string ReadDefault(int gun) {
    std::ifstream in(
        std::string(ONDREL_DEFAULT_DATA_DIR) + "ShootData_" + std::to_string(gun) + ".Shoot",
        std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The arguments are pasted in as they are, so text must bring its own quotes: 7 becomes a number,
// and 7 inside escaped quotes becomes a string.
std::string EventText(const std::string& action, const std::string& button,
                      const std::string& delay, const std::string& type) {
    return "{\"Action\":" + action + ",\"Button\":" + button + ",\"Delay\":" + delay +
           ",\"Type\":" + type + "}";
}

// The argument may hold several events joined by commas, or a bare value such as 5, which makes an
// event that is a number.
std::string FileWith(const std::string& events) {
    return "{\"Events\":[" + events + "]}";
}

TEST(RecoilFileTest, OnlyTheFourGunsHaveFileNames) {
    EXPECT_EQ(RecoilFileName(0), L"ShootData_0.Shoot");
    EXPECT_EQ(RecoilFileName(3), L"ShootData_3.Shoot");
    // -1 and 4 are the nearest numbers outside 0 to 3, 10 has two digits, and the int limits probe
    // the range test at its ends. An empty name means that there is no file.
    for (int gun : {-1, 4, 10, INT_MIN, INT_MAX}) {
        EXPECT_TRUE(RecoilFileName(gun).empty()) << gun;
    }
}

TEST(RecoilFileTest, ShippedDefaultsAreCompleteAndPassTheCheck) {
    for (int gun = 0; gun < kRecoilGunCount; ++gun) {
        const std::string bytes = ReadDefault(gun);
        ASSERT_FALSE(bytes.empty()) << gun;
        EXPECT_EQ(CheckRecoilBytes(bytes), RecoilFileCheck::Ok) << gun;
        Json::Value document;
        ASSERT_TRUE(Json::Reader().parse(bytes, document));
        // The limit is 30 bullets of 6 events, 180 in all, and a shipped file fills it completely.
        EXPECT_EQ(document["Events"].size(), static_cast<Json::ArrayIndex>(kRecoilMaxEvents));
        // Every line ends as the files we write do.
        EXPECT_EQ(RecoilTextLineEnds(bytes), bytes) << gun;
    }
}

TEST(RecoilFileTest, HostileFilesAreRefusedForTheirReason) {
    const std::string good = EventText("\"down\"", "7", "5", "4");
    std::string hugeEvents;
    // One event more than the limit, each of them valid, so only their number can be the reason
    // for refusal.
    for (int i = 0; i < kRecoilMaxEvents + 1; ++i) {
        hugeEvents += (i ? "," : "") + good;
    }
    // The hundred brackets are balanced, so this case is not refused for a missing bracket.
    std::string deep(100, '[');
    deep += std::string(100, ']');
    const std::string complete = ReadDefault(0);
    struct Case {
        const char* what;
        std::string bytes;
        RecoilFileCheck expected;
    };
    // Broken syntax or a wrong type is Malformed, a right type with a value outside its range or
    // list is OutOfRange, and too many events or bytes is TooLong. So a button of true is
    // Malformed, but 1.5 and 256 are OutOfRange. Delay may also be decimal text up to 65535, which
    // a button may not. The zero byte case gives its length, 15, because the string would
    // otherwise end at the zero: 13 characters of JSON, the zero and an x.
    const Case cases[] = {
        {"complete file", complete, RecoilFileCheck::Ok},
        {"gaps left by the editor", FileWith("null,null," + good), RecoilFileCheck::Ok},
        {"delay as decimal text", FileWith(EventText("\"UP\"", "0", "\"65535\"", "5")),
         RecoilFileCheck::Ok},
        {"no events at all", "{\"Other\":1}", RecoilFileCheck::Ok},
        {"truncated", complete.substr(0, complete.size() / 2), RecoilFileCheck::Malformed},
        {"empty", "", RecoilFileCheck::Malformed},
        {"not JSON", "ShootData", RecoilFileCheck::Malformed},
        {"root is an array", "[" + good + "]", RecoilFileCheck::Malformed},
        {"events is an object", "{\"Events\":{\"a\":1}}", RecoilFileCheck::Malformed},
        {"event is a number", FileWith("5"), RecoilFileCheck::Malformed},
        {"action is a number", FileWith(EventText("1", "7", "5", "4")), RecoilFileCheck::Malformed},
        {"button is text", FileWith(EventText("\"down\"", "\"7\"", "5", "4")),
         RecoilFileCheck::Malformed},
        {"button is true", FileWith(EventText("\"down\"", "true", "5", "4")),
         RecoilFileCheck::Malformed},
        {"type missing", FileWith("{\"Action\":\"up\",\"Button\":1,\"Delay\":0}"),
         RecoilFileCheck::Malformed},
        {"deeply nested", "{\"Events\":[" + deep + "]}", RecoilFileCheck::Malformed},
        {"zero byte inside", std::string("{\"Events\":[]}\0x", 15), RecoilFileCheck::Malformed},
        {"text after the document", "{\"Events\":[]} {}", RecoilFileCheck::Malformed},
        {"button above a byte", FileWith(EventText("\"down\"", "256", "5", "4")),
         RecoilFileCheck::OutOfRange},
        {"negative button", FileWith(EventText("\"down\"", "-1", "5", "4")),
         RecoilFileCheck::OutOfRange},
        {"fractional button", FileWith(EventText("\"down\"", "1.5", "5", "4")),
         RecoilFileCheck::OutOfRange},
        {"delay above 16 bits", FileWith(EventText("\"down\"", "1", "65536", "4")),
         RecoilFileCheck::OutOfRange},
        {"delay text above 16 bits", FileWith(EventText("\"down\"", "1", "\"99999\"", "4")),
         RecoilFileCheck::OutOfRange},
        {"huge number", FileWith(EventText("\"down\"", "1e300", "5", "4")),
         RecoilFileCheck::OutOfRange},
        {"keyboard event type", FileWith(EventText("\"down\"", "1", "5", "10")),
         RecoilFileCheck::OutOfRange},
        {"unknown action", FileWith(EventText("\"left\"", "1", "5", "4")),
         RecoilFileCheck::OutOfRange},
        {"more events than thirty bullets", FileWith(hugeEvents), RecoilFileCheck::TooLong},
        {"more bytes than any recoil file",
         "{\"Pad\":\"" + std::string(kRecoilMaxFileBytes, 'x') + "\"}", RecoilFileCheck::TooLong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckRecoilBytes(c.bytes), c.expected) << c.what;
    }
}

TEST(RecoilFileTest, BulletTwoIsWrittenAsSixEventsInPlace) {
    Json::Value document(Json::objectValue);
    document["Name"] = "kept";
    RecoilBullet values;
    values.left = true;
    values.up = false;
    values.horizontal = 7;
    values.vertical = 3;
    values.delayMs = 90;
    ASSERT_TRUE(WriteRecoilBullet(document, 2, values));

    const Json::Value& events = document["Events"];
    // Bullet 2 starts at event 6 * 2 = 12 and fills 12 to 17, hence 18 events.
    ASSERT_EQ(events.size(), 18u);
    // The bullets before it were never written, and their places hold null, which the file check
    // accepts.
    for (Json::ArrayIndex i = 0; i < 12; ++i) {
        EXPECT_TRUE(events[i].isNull()) << i;
    }
    struct Expected {
        const char* action;
        int button, delay, type;
    };
    // Only the third and fourth events carry the bullet's values. The third has the horizontal 7,
    // and left being set is stored as down; the fourth has the vertical 3, up being clear is
    // stored as up, and it also holds the delay of 90.
    const Expected expected[] = {{"down", 1, 10, 1}, {"up", 1, 0, 1},   {"down", 7, 5, 4},
                                 {"up", 3, 90, 5},   {"down", 0, 0, 4}, {"up", 0, 0, 5}};
    for (Json::ArrayIndex i = 0; i < 6; ++i) {
        const Json::Value& event = events[12 + i];
        EXPECT_EQ(event["Action"].asString(), expected[i].action) << i;
        EXPECT_EQ(event["Button"].asInt(), expected[i].button) << i;
        EXPECT_EQ(event["Delay"].asInt(), expected[i].delay) << i;
        EXPECT_EQ(event["Type"].asInt(), expected[i].type) << i;
    }
    EXPECT_EQ(document["Name"].asString(), "kept");
    EXPECT_EQ(ReadRecoilBullet(document, 2), values);
}

TEST(RecoilFileTest, WritingKeepsOtherMembersAndEventsAndTheDeviceRanges) {
    Json::Value document;
    ASSERT_TRUE(Json::Reader().parse(ReadDefault(1), document));
    document["Events"][Json::ArrayIndex{0}]["Note"] = "mine";
    // Json::Value copies deeply, so this copy keeps the old state while the document is written.
    const Json::Value before = document;
    RecoilBullet values;
    values.horizontal = 999;  // more than the device's byte
    values.vertical = -5;
    values.delayMs = 70000;
    // The write clamps instead of refusing: 999 becomes 255, -5 becomes 0 and 70000 becomes 65535.
    // CheckRecoilBytes would refuse such numbers in a file.
    ASSERT_TRUE(WriteRecoilBullet(document, 29, values));
    RecoilBullet stored = ReadRecoilBullet(document, 29);
    EXPECT_EQ(stored.horizontal, 255);
    EXPECT_EQ(stored.vertical, 0);
    EXPECT_EQ(stored.delayMs, 65535);
    // Bullet 29 starts at 6 * 29 = 174, so events 0 to 173 must equal the copy.
    for (Json::ArrayIndex i = 0; i < 174; ++i) {
        ASSERT_EQ(document["Events"][i], before["Events"][i]) << i;
    }
    EXPECT_EQ(document["Events"][Json::ArrayIndex{0}]["Note"].asString(), "mine");
}

TEST(RecoilFileTest, DocumentsOfAnotherShapeAreNotWrittenAndReadAsNothing) {
    Json::Value notAnArray(Json::objectValue);
    notAnArray["Events"] = "text";
    Json::Value rootArray(Json::arrayValue);
    rootArray.append(1);
    Json::Value number(5);
    Json::Value mistyped;
    // Bullet 0 is read from events 2 and 3, so the two plain numbers before them do no harm. Event
    // 2 has a wrong type in each member, and event 3 has unusual forms that still count.
    ASSERT_TRUE(Json::Reader().parse(
        R"({"Events":[0,0,{"Action":7,"Button":"x","Delay":[1]},{"Action":"DOWN","Button":2.0,"Delay":"12"}]})",
        mistyped));
    const RecoilBullet nothing;
    // Each refused write is compared with a copy, since it must fail before it has changed
    // anything.
    for (Json::Value* document : {&notAnArray, &rootArray, &number}) {
        const Json::Value before = *document;
        EXPECT_FALSE(WriteRecoilBullet(*document, 0, RecoilBullet{true, true, 1, 2, 3}));
        EXPECT_EQ(*document, before);
        EXPECT_EQ(ReadRecoilBullet(*document, 0), nothing);
    }
    // Wrong types read as nothing; "DOWN" is down, a whole double and a decimal text count.
    const RecoilBullet read = ReadRecoilBullet(mistyped, 0);
    EXPECT_FALSE(read.left);
    EXPECT_EQ(read.horizontal, 0);
    EXPECT_TRUE(read.up);
    EXPECT_EQ(read.vertical, 2);
    EXPECT_EQ(read.delayMs, 12);
    // The nearest numbers outside 0 to 29. A valid write turns a null document into an object, so
    // a document that is still null shows that nothing was begun.
    for (int bullet : {-1, 30}) {
        Json::Value document;
        EXPECT_FALSE(WriteRecoilBullet(document, bullet, RecoilBullet{}));
        EXPECT_TRUE(document.isNull());
    }
}

TEST(RecoilFileTest, CopiesEndLinesAsTheFilesWeWrite) {
    // A bare line feed gains a carriage return, and an existing pair is not doubled.
    EXPECT_EQ(RecoilTextLineEnds("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    // A carriage return belongs to a line end only when it stands directly before the line feed.
    // Here it comes after, so the feed gets its own and the lone return stays.
    EXPECT_EQ(RecoilTextLineEnds("\n\r"), "\r\n\r");
    EXPECT_EQ(RecoilTextLineEnds(""), "");
}

}  // namespace
