/*
 * Exercises setting one key in an INI file on disk and compares the whole file byte for byte. The
 * table cases start from given bytes, or from no file, make one write and check the complete
 * result. The other two tests check refused texts and a run of writes through one writer. Each
 * test works in its own temporary folder. Files are seeded and read back in binary mode, so line
 * endings and a byte order mark count in the comparison.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "TestFolder.h"
#include "platform/base/IniWriter.h"

using namespace platform;

namespace {

// The stream-buffer iterators hand over each byte as stored, whitespace included. A file that
// cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct WriteCase {
    const char* what;
    std::optional<std::string> before;  // nullopt: no file yet
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
    std::string after;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of a raw dump of the struct.
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.what;
}

}  // namespace

class IniWriterWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriterWrite, SetsTheKeyAndKeepsEverythingElse) {
    const WriteCase& c = GetParam();
    TestFolder folder;
    const auto file = folder.Path() / "main.ini";
    if (c.before) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the writer is used.
        std::ofstream(file, std::ios::binary) << *c.before;
    }
    IniWriter writer(file);
    ASSERT_TRUE(writer.WriteString(c.section, c.key, c.value)) << c.what;
    EXPECT_EQ(ReadAll(file), c.after) << c.what;
}

// In the second case the header keeps its spelling, while " flags = 0" becomes "FLAGS=1" in the
// caller's spelling and without the spaces. The third case turns bare LF into CRLF on every line,
// not just the added one. The fourth shows a last line without an ending getting one before the
// new section is appended.
INSTANTIATE_TEST_SUITE_P(
    Table, IniWriterWrite,
    ::testing::Values(
        WriteCase{"new file", std::nullopt, L"SKINIMAGE", L"FLAGS", L"1",
                  "[SKINIMAGE]\r\nFLAGS=1\r\n"},
        WriteCase{"key replaced, section and key matched without case",
                  "[Other]\r\nA=1\r\n[skinimage]\r\n flags = 0\r\nIMAGE=x\r\n", L"SKINIMAGE",
                  L"FLAGS", L"1", "[Other]\r\nA=1\r\n[skinimage]\r\nFLAGS=1\r\nIMAGE=x\r\n"},
        WriteCase{"key added after the section's last line, before the blank line",
                  "[SKINIMAGE]\nFLAGS=1\n\n[Next]\nB=2\n", L"SKINIMAGE", L"IMAGE", L"/p/a b.png",
                  "[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=/p/a b.png\r\n\r\n[Next]\r\nB=2\r\n"},
        WriteCase{"same key in another section untouched", "[A]\r\nFLAGS=9", L"SKINIMAGE", L"FLAGS",
                  L"0", "[A]\r\nFLAGS=9\r\n[SKINIMAGE]\r\nFLAGS=0\r\n"},
        WriteCase{"comments and odd lines kept, a commented key is not the key",
                  "; FLAGS=2\r\n[SKINIMAGE]\r\n;FLAGS=3\r\nnoise\r\n", L"SKINIMAGE", L"FLAGS", L"1",
                  "; FLAGS=2\r\n[SKINIMAGE]\r\n;FLAGS=3\r\nnoise\r\nFLAGS=1\r\n"},
        WriteCase{"byte order mark kept, empty value, UTF-8 text", "\xEF\xBB\xBF[S]\r\nK=old\r\n",
                  L"S", L"K", L"", "\xEF\xBB\xBF[S]\r\nK=\r\n"},
        WriteCase{"non-ASCII value", "", L"SKINIMAGE", L"IMAGE", L"C:\\\u56fe\u7247.png",
                  "[SKINIMAGE]\r\nIMAGE=C:\\\xE5\x9B\xBE\xE7\x89\x87.png\r\n"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(IniWriter, TextsThatWouldBreakTheFileAreRefusedAndTheFileIsUnchanged) {
    TestFolder folder;
    const auto file = folder.Path() / "main.ini";
    const std::string before = "[SKINIMAGE]\r\nFLAGS=1\r\n";
    std::ofstream(file, std::ios::binary) << before;
    IniWriter writer(file);
    struct Refused {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    // A line break in the value or the section could start a line of its own, "=" in a key would
    // move the point where key and value split, and "]" would end the header early. A key that
    // starts with ";" or "[", even after a space, would read back as a comment or a header.
    for (const Refused& r :
         {Refused{L"SKINIMAGE", L"IMAGE", L"a\r\n[Evil]"}, Refused{L"SKINIMAGE", L"", L"1"},
          Refused{L"", L"FLAGS", L"1"}, Refused{L"SKINIMAGE", L"A=B", L"1"},
          Refused{L"SKIN]IMAGE", L"FLAGS", L"1"}, Refused{L"SKINIMAGE", L" ;FLAGS", L"1"},
          Refused{L"SKINIMAGE", L"[FLAGS", L"1"}, Refused{L"SKIN\nIMAGE", L"FLAGS", L"1"}}) {
        EXPECT_FALSE(writer.WriteString(r.section, r.key, r.value)) << r.key << " " << r.value;
    }
    // One comparison after the loop covers all eight attempts, since a single stray write would
    // still show here.
    EXPECT_EQ(ReadAll(file), before);
}

TEST(IniWriter, SuccessiveWritesBuildOneSection) {
    TestFolder folder;
    IniWriter writer(folder.Path() / "main.ini");
    ASSERT_TRUE(writer.WriteString(L"SKINIMAGE", L"FLAGS", L"1"));
    ASSERT_TRUE(writer.WriteString(L"SKINIMAGE", L"IMAGE", L"/x.png"));
    // Going back to the first key shows that it is replaced in place: FLAGS stays ahead of IMAGE
    // and appears once.
    ASSERT_TRUE(writer.WriteString(L"SKINIMAGE", L"FLAGS", L"0"));
    EXPECT_EQ(ReadAll(writer.File()), "[SKINIMAGE]\r\nFLAGS=0\r\nIMAGE=/x.png\r\n");
}
