/*
 * Exercises CJsonFile on real files in a temporary folder that the fixture creates for the test
 * and removes afterwards. Paths go in as wide strings with backslashes, while the checks read the
 * bytes on disk directly, so an error shared by its reader and writer would still show. The tests
 * compare a written document with a stored golden file, feed the reader damaged input, and make
 * writes fail to see that the old content survives. Time ids are tested under a virtual clock, and
 * the debug text through a scoped capture that must exist before the call it observes.
 */
#include "ondrel/device_model/JsonFile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Folders.h"
#include "platform/base/Utf.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class JsonFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and folder_ can take its value after the call.
        std::string pattern = (fs::temp_directory_path() / "ondrel-json-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed removal cannot turn a
        // finished test into an exception.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The file's system path written as the system writes paths: wide, with backslashes.
    std::wstring WidePath(const std::string& name) const {
        std::wstring path = platform::WideFromPath(folder_ / name);
        for (wchar_t& c : path) {
            if (c == L'/') {
                c = L'\\';
            }
        }
        return path;
    }

    void WriteBytes(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps zero bytes and line ends as given. The stream closes on return, so the
        // bytes are on disk before a reader opens the file.
        std::ofstream out(folder_ / name, std::ios::binary);
        out << bytes;
    }

    // A file that cannot be opened gives an empty string rather than an error, so a test for which
    // that matters has to check for emptiness itself.
    std::string ReadBytes(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder_;
    CJsonFile json_;
};

// One document with every form the layout has: nested objects, short arrays on one line,
// arrays at and below the right margin, an array of 25 values, arrays of objects and of
// arrays, empty containers, non-ASCII and control characters, 64-bit numbers, doubles,
// booleans and null. Only numbers past the signed 64-bit range are unsigned, as the reader
// gives them back.
Json::Value GoldenDocument() {
    Json::Value doc(Json::objectValue);
    doc["profilename"] = "\xE9\xBC\xA0\xE6\xA0\x87 Profil \xC3\xBC \xF0\x9F\x8E\xAE";
    doc["profileUUID"] = "2025_01_01_00_00_00_005";
    doc["Zeta"] = "upper case sorts first";
    // The blanks after \x07 and \x1B are needed: a hex escape takes every hex digit that follows,
    // so without them the e of "esc" and the c of "cr" would become part of the character code.
    static const char kControl[] =
        "tab\there\nquote\" back\\slash bell\x07 esc\x1B cr\r ff\f bs\b nul\0 del\x7F /";
    // The length is passed because the text holds a zero byte; a plain conversion would stop there
    // and lose the DEL character and the slash. The 1 taken off is the literal's own terminator.
    doc["control"] = std::string(kControl, sizeof(kControl) - 1);
    doc["active"] = true;
    doc["hidden"] = false;
    doc["nothing"] = Json::Value();
    doc["count"] = 42;
    doc["negative"] = -42;
    doc["int64Min"] = Json::Int64(INT64_MIN);
    doc["largePositive"] = Json::Int64(5000000000);
    doc["int64Max"] = Json::Int64(INT64_MAX);
    doc["uint64Max"] = Json::UInt64(UINT64_MAX);
    doc["ratio"] = 0.1;
    doc["half"] = -2.5;
    // Json::Value compares types as well as numbers, so this must be written in a form that reads
    // back as a double; a bare 3 would return as an integer and fail the comparison.
    doc["whole"] = 3.0;
    doc["emptyObject"] = Json::Value(Json::objectValue);
    doc["emptyArray"] = Json::Value(Json::arrayValue);
    // Indexing a null value turns it into an object or array as needed. The reference stays valid
    // while doc gains further members, because jsoncpp keeps members in a std::map.
    Json::Value& nested = doc["Device"][0];
    nested["LightInfo"]["SelectItem"] = 2;
    nested["LightInfo"]["MultiColor"] = true;
    nested["LightInfo"]["Red"] = 255;
    nested["DPIStages"]["Stage"]["Values"] = Json::Value(Json::arrayValue);
    for (int v : {400, 800, 1600}) {
        nested["DPIStages"]["Stage"]["Values"].append(v);
    }
    Json::Value& shortArray = doc["shortArray"];
    for (int v : {1, 2, 3}) {
        shortArray.append(v);
    }
    // 4 + 7 * 2 + 8 * 7 = 74: just at the margin, so one value per line
    Json::Value& atMargin = doc["wrapsAtMargin"];
    for (int i = 0; i < 8; ++i)
        atMargin.append(1000000 + i);
    // 4 + 7 * 2 + 7 * 7 + 6 = 73: one line
    Json::Value& belowMargin = doc["belowMargin"];
    for (int i = 0; i < 7; ++i)
        belowMargin.append(1000000 + i);
    belowMargin.append(100000);
    Json::Value& mixed = doc["mixed"];
    mixed.append(1);
    mixed.append("two");
    mixed.append(Json::Value());
    mixed.append(false);
    mixed.append(Json::Value(Json::arrayValue));
    mixed.append(Json::Value(Json::objectValue));
    // By the same sum, 25 one-digit values take 4 + 24 * 2 + 25 = 77, past the margin of 74, so
    // they go one per line although the values are short.
    Json::Value& many = doc["manyShortValues"];
    for (int i = 0; i < 25; ++i)
        many.append(i % 10);
    Json::Value& objects = doc["LightList"];
    for (int i = 0; i < 2; ++i) {
        Json::Value item(Json::objectValue);
        item["LEDREGMode"] = i;
        item["LEDDirection"] = i == 1;
        item["red"] = 10 * i;
        objects.append(item);
    }
    // A null after two objects makes the list hold items of different kinds.
    objects.append(Json::Value());
    Json::Value& arrays = doc["arrays"];
    arrays[0].append(1);
    arrays[0].append(2);
    arrays[1] = Json::Value(Json::arrayValue);
    arrays[2].append("x");
    return doc;
}
// The folder comes from a macro the build must define. A missing golden file yields an empty
// string, which the caller has to rule out.
std::string ReadGolden(const char* name) {
    std::ifstream in(std::string(ONDREL_TEST_DATA_DIR) + "/json/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(JsonFileTest, WritesTheGoldenLayoutByteForByteAndReadsItBack) {
    const Json::Value document = GoldenDocument();
    ASSERT_EQ(json_.WriteJsonFile(WidePath("golden.json"), document), 0);
    const std::string golden = ReadGolden("styled_document.json");
    // Stops here if the golden file is missing or empty, so that this is not reported as a
    // difference in layout.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadBytes("golden.json"), golden);
    EXPECT_EQ(json_.ReadJsonFile(WidePath("golden.json")), document);

    // Rewriting what was read gives the same bytes again.
    const Json::Value reread = json_.ReadJsonFile(WidePath("golden.json"));
    ASSERT_EQ(json_.WriteJsonFile(WidePath("again.json"), reread), 0);
    EXPECT_EQ(ReadBytes("again.json"), golden);
}

TEST_F(JsonFileTest, TimeIdFormatsTheLocalTime) {
    struct Case {
        platform::LocalTime time;
        const char* id;
    };
    // The third number of a time does not appear in the id: {2024, 1, 3, 31, 9, 5, 7, 42} gives
    // 2024_01_31_09_05_07_042. Month to second are padded to two digits and the milliseconds to
    // three, while a five-digit year is kept whole.
    const Case cases[] = {
        {{2025, 1, 3, 1, 0, 0, 0, 5}, "2025_01_01_00_00_00_005"},
        {{2024, 1, 3, 31, 9, 5, 7, 42}, "2024_01_31_09_05_07_042"},
        {{2099, 12, 6, 31, 23, 59, 59, 999}, "2099_12_31_23_59_59_999"},
        {{12345, 7, 0, 4, 12, 30, 1, 100}, "12345_07_04_12_30_01_100"},
    };
    for (const Case& c : cases) {
        platform::VirtualClock clock(0, c.time);
        // Declared after the clock, so it is destroyed first and the override ends before the
        // clock it refers to is gone.
        platform::ScopedClockOverride installed(clock);
        EXPECT_EQ(json_.MakeTimeId(), c.id);
    }
}

// An id is no finer than the clock's millisecond: two calls within one reading return the same
// text, so the id alone does not tell apart two things made in the same millisecond.
TEST_F(JsonFileTest, TwoTimeIdsOfOneClockReadingAreEqualAndLaterOnesDiffer) {
    platform::VirtualClock clock(0, {2025, 1, 3, 1, 0, 0, 0, 5});
    platform::ScopedClockOverride installed(clock);
    const std::string first = json_.MakeTimeId();
    EXPECT_EQ(json_.MakeTimeId(), first);
    clock.Advance(1);
    EXPECT_EQ(json_.MakeTimeId(), "2025_01_01_00_00_00_006");
}

TEST_F(JsonFileTest, GetFileBaseName) {
    // The name starts after the last slash, backslash or colon and ends before its last dot. Dots
    // in folder names do not count, and a name whose only dot comes first, such as .hidden, leaves
    // nothing.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\Users\\a\\My.Profile.json", L"My.Profile"},
        {L"C:\\Users\\a\\Profile", L"Profile"},
        {L"C:\\Users\\a\\", L""},
        {L"a.b.c", L"a.b"},
        {L"/home/u/export/\u914D\u7F6E.json", L"\u914D\u7F6E"},
        {L"C:\\dir.with.dots\\name", L"name"},
        {L"C:name.json", L"name"},
        {L"mixed/sep\\last.mac", L"last"},
        {L".hidden", L""},
        {L"", L""},
    };
    for (const auto& [path, base] : cases) {
        SCOPED_TRACE(testing::Message() << "path " << path);
        EXPECT_EQ(json_.GetFileBaseName(path), base);
    }
}

TEST_F(JsonFileTest, ReadWholeFileStopsAtAZeroByteAndLogsEveryOpen) {
    // The 16 bytes are 7 of JSON, the zero byte and 8 of garbage. Without the length the string
    // would end at the zero byte and the test would check nothing.
    WriteBytes("zero.json", std::string("{\"a\":1}\0{garbage", 16));
    platform::ScopedDebugCapture capture;
    EXPECT_EQ(json_.ReadWholeFile(WidePath("zero.json")), "{\"a\":1}");
    // The number closing the line is the result of the open: 0 for success, and 2, the value of
    // ENOENT, for the missing file below.
    EXPECT_EQ(capture.Joined(), "readjsonFile 错误吗：：0\n");
    capture.Clear();
    EXPECT_EQ(json_.ReadWholeFile(WidePath("missing.json")), "");
    EXPECT_EQ(capture.Joined(), "readjsonFile 错误吗：：2\n");

    // The parser gets the text before the zero byte, which is a complete document, so the garbage
    // behind it does no harm.
    const Json::Value document = json_.ReadJsonFile(WidePath("zero.json"));
    ASSERT_TRUE(document.isObject());
    EXPECT_EQ(document["a"].asInt(), 1);
}

TEST_F(JsonFileTest, ReadJsonFileGivesNullForBadInput) {
    // Brackets that balance make this text well formed, so its depth is the reason to refuse it.
    // The next test accepts 900 levels, which puts the limit between the two.
    std::string deep;
    for (int i = 0; i < 10000; ++i) {
        deep += "[";
    }
    deep += "1";
    for (int i = 0; i < 10000; ++i) {
        deep += "]";
    }
    std::string deepObjects;
    for (int i = 0; i < 10000; ++i) {
        deepObjects += "{\"a\":";
    }
    struct Case {
        const char* what;
        const char* name;  // null: the file is not created
        std::string bytes;
    };
    // Valid JSON such as 42 counts as bad input too, because the root must be an object or array.
    // With the zero byte inside, the parser is left with an unfinished object, unlike in the test
    // above, where the part before the zero byte is complete.
    const Case cases[] = {
        {"missing file", nullptr, ""},
        {"empty", "empty.json", ""},
        {"blanks only", "blank.json", "  \r\n\t "},
        {"truncated", "truncated.json", "{\"profilename\" : \"Profile1\", \"Device\" : [ {"},
        {"truncated text", "text.json", "{\"a\" : \"abc"},
        {"syntax error", "syntax.json", "{\"a\" : 1,, }"},
        {"trailing comma", "comma.json", "{\"a\" : 1, }"},
        {"single quotes", "quotes.json", "{'a' : 1}"},
        {"zero byte inside", "zero.json", std::string("{\"a\" : \0 1}", 11)},
        {"zero byte first", "zerofirst.json", std::string("\0{}", 3)},
        {"number root", "number.json", "42"},
        {"text root", "string.json", "\"text\""},
        {"boolean root", "bool.json", "true"},
        {"null root", "null.json", "null"},
        {"10000 nested arrays", "deep.json", deep},
        {"10000 unclosed objects", "deepobj.json", deepObjects},
        {"a folder", "folder.json", ""},
    };
    // Opening a folder as a file has to end in null like the other cases; the loop therefore skips
    // writing bytes under this name.
    fs::create_directory(folder_ / "folder.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.name ? c.name : "does-not-exist.json";
        if (c.name && name != "folder.json") {
            WriteBytes(name, c.bytes);
        }
        // Null is also what a file holding just "null" gives, so the return value alone cannot
        // tell that file from a failure.
        EXPECT_TRUE(json_.ReadJsonFile(WidePath(name)).isNull());
    }
}

TEST_F(JsonFileTest, ReadJsonFileAcceptsCommentsAndDeepButLimitedNesting) {
    WriteBytes("comments.json", "// saved by hand\n{ \"a\" : 1, /* two */ \"b\" : [ 2 ] }\n");
    const Json::Value withComments = json_.ReadJsonFile(WidePath("comments.json"));
    ASSERT_TRUE(withComments.isObject());
    EXPECT_EQ(withComments["b"][0].asInt(), 2);

    std::string nested;
    for (int i = 0; i < 900; ++i) {
        nested += "[";
    }
    for (int i = 0; i < 900; ++i) {
        nested += "]";
    }
    WriteBytes("nested.json", nested);
    EXPECT_TRUE(json_.ReadJsonFile(WidePath("nested.json")).isArray());
}

TEST_F(JsonFileTest, EmptyOrMissingFileWritesItsPathToTheDebugger) {
    WriteBytes("empty.json", "");
    platform::ScopedDebugCapture capture;
    EXPECT_TRUE(json_.ReadJsonFile(WidePath("empty.json")).isNull());
    // The exact comparison also fixes the order: first the line of the open, then the path in
    // UTF-8 with no line end after it.
    EXPECT_EQ(capture.Joined(),
              "readjsonFile 错误吗：：0\n" + platform::Utf8FromWide(WidePath("empty.json")));
}

TEST_F(JsonFileTest, UnparsableFileNamesTheFileAndTheReasonInTheDebugText) {
    WriteBytes("broken.json", "{\"a\" : 1,, }");
    WriteBytes("scalar.json", "42");
    platform::ScopedDebugCapture capture;
    EXPECT_TRUE(json_.ReadJsonFile(WidePath("broken.json")).isNull());
    const std::string broken = capture.Joined();
    // Checks for the file name and the position, not the whole message, so the parser may word its
    // reason differently.
    EXPECT_NE(broken.find("broken.json: "), std::string::npos) << broken;
    EXPECT_NE(broken.find("Line 1"), std::string::npos) << broken;
    capture.Clear();
    // 42 parses without error, so the text has to come from the check of the root, not from the
    // parser.
    EXPECT_TRUE(json_.ReadJsonFile(WidePath("scalar.json")).isNull());
    EXPECT_NE(capture.Joined().find("scalar.json: the root"), std::string::npos)
        << capture.Joined();
}

TEST_F(JsonFileTest, WrittenFileEndsInTwoLineEndsAndReadsBackEqual) {
    Json::Value document(Json::objectValue);
    document["profilename"] = "\xE9\xBC\xA0\xE6\xA0\x87 1";
    document["profileUUID"] = "2025_01_01_00_00_00_005";
    document["Device"][0]["LightInfo"]["Red"] = 255;
    ASSERT_EQ(json_.WriteJsonFile(WidePath("profile.Json"), document), 0);
    const std::string bytes = ReadBytes("profile.Json");
    // Guards the next line: with fewer than five bytes the unsigned subtraction would wrap and
    // substr would throw.
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(bytes.substr(bytes.size() - 5), "}\r\n\r\n");
    EXPECT_NE(bytes.find("\"profilename\" : \"\xE9\xBC\xA0\xE6\xA0\x87 1\""), std::string::npos);
    // Members are sorted by byte value, not by the order they were set in: U (0x55) comes before n
    // (0x6E), so profileUUID precedes profilename although it was added later.
    EXPECT_LT(bytes.find("profileUUID"), bytes.find("profilename"));
    EXPECT_EQ(json_.ReadJsonFile(WidePath("profile.Json")), document);
}

TEST_F(JsonFileTest, FailedWriteReportsFailureAndKeepsTheOldFile) {
    Json::Value document(Json::objectValue);
    document["a"] = 1;
    EXPECT_NE(json_.WriteJsonFile(WidePath("no-such-folder/file.json"), document), 0);
    EXPECT_FALSE(fs::exists(folder_ / "no-such-folder"));

    // A name that fits the folder but leaves no room for the temporary file's longer name
    // makes the write fail even for a user whom permissions do not stop.
    const std::string longName = std::string(250, 'p') + ".Json";
    // The name has 250 + 5 = 255 bytes, the usual limit for one file name on Linux, so this file
    // can be created but a name even one byte longer cannot.
    WriteBytes(longName, "old content");
    EXPECT_NE(json_.WriteJsonFile(WidePath(longName), document), 0);
    EXPECT_EQ(ReadBytes(longName), "old content");

    // A read-only folder stops the write for an ordinary user.
    if (geteuid() != 0) {
        fs::create_directory(folder_ / "locked");
        std::ofstream(folder_ / "locked" / "p.json") << "old";
        // Read and execute rights still let the old file be opened, but no new name can be made in
        // the folder and no file renamed into it.
        fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_NE(json_.WriteJsonFile(WidePath("locked/p.json"), document), 0);
        // Restored before anything else, since TearDown could not empty a locked folder. The check
        // above is an EXPECT for the same reason: an ASSERT would return early and leave the
        // folder locked.
        fs::permissions(folder_ / "locked", fs::perms::owner_all);
        EXPECT_EQ(ReadBytes("locked/p.json"), "old");
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left behind";
    }
}

}  // namespace
