/*
 * Checks the text StyledJsonWriter produces in three ways. A table pins exact output for each
 * layout form, random and commented documents are compared with the JSON library's styled writer,
 * and commented documents are written, read again and written once more. DocumentMaker supplies
 * the random documents, drawing each choice from one seeded generator, so the order of its draws
 * decides what later documents contain.
 */
#include "ondrel/device_model/StyledJsonWriter.h"
#include "platform/base/JsonText.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// Gives consecutive integers: Numbers(9, 100000) ends at 100008, so each value is six characters
// wide.
Json::Value Numbers(int count, int first) {
    Json::Value array(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        array.append(first + i);
    }
    return array;
}

TEST(StyledJsonWriterTest, WritesEachFormOfTheLayout) {
    struct Case {
        const char* what;
        Json::Value value;
        std::string text;
    };
    Json::Value object(Json::objectValue);
    // Members go in as b, a, B, while the expected text has B, a, b, since upper-case letters have
    // lower byte values.
    object["b"] = 1;
    object["a"] = Json::Value(Json::arrayValue);
    object["B"] = Json::Value(Json::objectValue);
    Json::Value arrayOfObject(Json::arrayValue);
    arrayOfObject.append(Json::Value(Json::objectValue));
    arrayOfObject[0]["k"] = "v";
    const Case cases[] = {
        {"null", Json::Value(), "null\n"},
        {"empty object", Json::Value(Json::objectValue), "{}\n"},
        {"empty array", Json::Value(Json::arrayValue), "[]\n"},
        {"members in byte order", object, "{\n   \"B\" : {},\n   \"a\" : [],\n   \"b\" : 1\n}\n"},
        {"short array", Numbers(3, 1), "[ 1, 2, 3 ]\n"},
        // 4 + 2 * 8 + 9 * 6 = 74 reaches the margin; one value fewer stays on one line
        {"array at the margin", Numbers(9, 100000),
         "[\n   100000,\n   100001,\n   100002,\n   100003,\n   100004,\n   100005,\n"
         "   100006,\n   100007,\n   100008\n]\n"},
        {"array below the margin", Numbers(8, 100000),
         "[ 100000, 100001, 100002, 100003, 100004, 100005, 100006, 100007 ]\n"},
        // 4 + 2 * 22 + 23 = 71: the longest array of one-digit values that fits
        {"23 short values on one line",
         [] {
             Json::Value a(Json::arrayValue);
             // The modulo keeps each value one character wide. A 24th value would give 4 + 2 * 23
             // + 24 = 74 and break the array over lines.
             for (int i = 0; i < 23; ++i) {
                 a.append(i % 10);
             }
             return a;
         }(),
         "[ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2 ]\n"},
        {"array of an object", arrayOfObject, "[\n   {\n      \"k\" : \"v\"\n   }\n]\n"},
        {"text", Json::Value("a\"b\\c/d\xC3\xA9\x01\x1f"),
         "\"a\\\"b\\\\c/d\xC3\xA9\\u0001\\u001F\"\n"},
        {"doubles",
         [] {
             Json::Value a(Json::arrayValue);
             // Covers 17 significant digits, the ".0" kept on a whole double, and both exponent
             // signs. The texts are 19, 3, 4, 23 and 22 characters long, so 4 + 2 * 4 + 71 = 83
             // passes the margin and each value gets its own line.
             for (double d : {0.1, 1.0, -2.5, 1e300, 1e-7}) {
                 a.append(d);
             }
             return a;
         }(),
         "[\n   0.10000000000000001,\n   1.0,\n   -2.5,\n   1.0000000000000001e+300,\n"
         "   9.9999999999999995e-08\n]\n"},
        {"not finite",
         [] {
             Json::Value a(Json::arrayValue);
             // JSON has no token for these values: NaN becomes null, and the infinities become
             // numbers too large for a double.
             a.append(std::numeric_limits<double>::quiet_NaN());
             a.append(std::numeric_limits<double>::infinity());
             a.append(-std::numeric_limits<double>::infinity());
             return a;
         }(),
         "[ null, 1e+9999, -1e+9999 ]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StyledJsonWriter().Write(c.value), c.text);
    }
}

// Documents of every shape, made from a fixed seed.
class DocumentMaker {
public:
    explicit DocumentMaker(unsigned seed) : random_(seed) {}

    Json::Value Make(int depth) {
        // From depth 4 on only the six scalar cases can be picked, which ends the recursion. Above
        // that, arrays take two of the nine picks and objects one.
        switch (Pick(depth > 3 ? 6 : 9)) {
            case 0:
                return Json::Value();
            case 1:
                return Json::Value(static_cast<int>(Pick(2000)) - 1000);
            case 2:
                return Json::Value(static_cast<double>(Pick(100000)) / 7.0);
            case 3:
                return Json::Value(Text());
            case 4:
                return Json::Value(Pick(2) == 1);
            case 5:
                // The cast comes before the product so that it is computed in 64 bits; it can
                // reach about 4e15, far beyond 32 bits.
                return Json::Value(static_cast<Json::UInt64>(Pick(4000000)) * 1000000007u);
            case 6:
            case 7: {
                Json::Value array(Json::arrayValue);
                // One array in four may hold up to 29 values, the others at most 7, so both short
                // and long arrays turn up.
                const unsigned count = Pick(Pick(4) == 0 ? 30 : 8);
                for (unsigned i = 0; i < count; ++i) {
                    array.append(Make(depth + 1));
                }
                return array;
            }
            default: {
                Json::Value object(Json::objectValue);
                const unsigned count = Pick(6);
                for (unsigned i = 0; i < count; ++i) {
                    // A key picked twice overwrites the earlier member, so the object can end up
                    // with fewer than count members.
                    object["k" + std::to_string(Pick(50))] = Make(depth + 1);
                }
                return object;
            }
        }
    }

private:
    // Returns 0 to bound - 1, so bound must not be 0. The standard fixes the output of mt19937 but
    // not that of its distributions, so a plain modulo keeps the documents the same with any
    // standard library.
    unsigned Pick(unsigned bound) { return static_cast<unsigned>(random_() % bound); }

    // Printable ASCII with tabs and line feeds: the texts both writers write alike.
    std::string Text() {
        std::string text;
        for (unsigned n = Pick(20); n > 0; --n) {
            const unsigned c = Pick(97);
            // Picks 0 to 94 map to the characters 32 to 126, 95 to a line feed and 96 to a tab.
            text += c < 95 ? static_cast<char>(c + 32) : (c == 95 ? '\n' : '\t');
        }
        return text;
    }

    std::mt19937 random_;
};

// The JSON library's own styled writer has the same layout; it differs only in how it writes
// text outside printable ASCII (escaped, lower-case hex). On ASCII documents the two must agree.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string LibraryStyled(const Json::Value& value) {
    return Json::StyledWriter().write(value);
}

Json::Value ParseWithComments(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    // The third argument makes the reader attach comments to the values. ASSERT_TRUE can't be used
    // in a function that returns a value, so a failed parse is recorded and the test goes on.
    EXPECT_TRUE(reader.parse(text, value, true)) << text;
    return value;
}
#pragma GCC diagnostic pop

TEST(StyledJsonWriterTest, MatchesTheLibraryLayoutOnAsciiDocuments) {
    DocumentMaker maker(20251217);
    for (int i = 0; i < 3000; ++i) {
        // Each document continues the same random sequence, so repeating number i means making all
        // those before it as well.
        const Json::Value document = maker.Make(0);
        const std::string ours = StyledJsonWriter().Write(document);
        ASSERT_EQ(ours, LibraryStyled(document)) << "document " << i;
    }
}

TEST(StyledJsonWriterTest, WritesCommentsBackWhereTheReaderFoundThem) {
    const char* texts[] = {
        "// head\n{ \"a\" : 1, // same line\n \"b\" : [1, /* in */ 2], /* before c */ "
        "\"c\" : {\"d\": [ {\"e\":1} ] } }\n// tail\n",
        "[1,2, // x\n 3]",
        "{\"a\": [ // c1\n 1,\n // c2\n 2]}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Json::Value value = ParseWithComments(text);
        const std::string ours = StyledJsonWriter().Write(value);
        EXPECT_EQ(ours, LibraryStyled(value));
        // Equality alone would also hold if both writers dropped the comments; each input has at
        // least one line comment, so one must appear in the output.
        EXPECT_NE(ours.find("//"), std::string::npos);
    }
}

TEST(StyledJsonWriterTest, TheTokenAfterALineCommentStartsANewLine) {
    // Comments ending in a blank once let the next token join the comment's line, so the
    // rewritten file lost values or no longer parsed.
    const char* texts[] = {
        "{\"a\":true// x \n}",
        "[1,// c \n2,3]",
        "{\"a\":[1,2] // x \n, \"b\": 3}",
        "{\"a\":1 /* x */ \n, \"b\":2}",
        "[ [1] // x \n, 2 ]",
        "true // root \n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Json::Value value = ParseWithComments(text);
        const std::string written = StyledJsonWriter().Write(value);
        Json::Value reread;
        std::string error;
        platform::JsonReadRules rules;
        // Without the comments the second write below could not reproduce the first.
        rules.keepComments = true;
        ASSERT_TRUE(platform::ReadJsonText(written, rules, reread, error)) << written << error;
        // Value equality ignores comments, so this checks the data alone; writing reread again
        // then shows that comments and layout are stable too.
        EXPECT_EQ(reread, value) << written;
        EXPECT_EQ(StyledJsonWriter().Write(reread), written);
    }
}

}  // namespace
