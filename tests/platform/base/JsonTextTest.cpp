/*
 * Pins down which JSON texts the reader accepts under strict and lenient rules, and what it leaves
 * in its output parameters either way. The rules travel in a small struct that also carries the
 * depth limit and the choice to keep comments. Failures have to come back as false with a reason,
 * not as an exception.
 */
#include "platform/base/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Nested(3) gives "[[[]]]", a valid document whose depth is exactly the number asked for, so the
// limits can be tested one step either side.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonTextTest, RefusesWhatItCannotReadWithAReasonAndNeverThrows) {
    struct Case {
        const char* what;
        std::string text;
        bool strict;
        bool readable;
    };
    const Case cases[] = {
        {"object", R"({"a": [1, 2]})", false, true},
        {"comment, lenient", "// c\n{\"a\": 1}", false, true},
        {"comment, strict", "// c\n{\"a\": 1}", true, false},
        {"scalar root, lenient", "7", false, true},
        {"scalar root, strict", "7", true, false},
        {"text after the document, lenient", "{} x", false, true},
        {"text after the document, strict", "{} x", true, false},
        {"duplicate name, strict", R"({"a": 1, "a": 2})", true, false},
        {"trailing comma", "[1,]", false, false},
        {"truncated", "{\"a\": \"b", false, false},
        {"empty", "", false, false},
        {"at the depth limit", Nested(1000), false, true},
        // Past the limit the library throws; the reader turns that into a refusal.
        {"past the depth limit", Nested(1001), false, false},
        {"far past the depth limit", std::string(100000, '['), false, false},
        {"past the depth limit, strict", Nested(1001), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::JsonReadRules rules;
        rules.strict = c.strict;
        // Both outputs start with leftovers, so the checks below prove that the reader resets
        // them: the error is emptied on success, and the value becomes null on refusal.
        Json::Value value(7);
        std::string error = "stale";
        bool readable = false;
        ASSERT_NO_THROW(readable = platform::ReadJsonText(c.text, rules, value, error));
        EXPECT_EQ(readable, c.readable) << error;
        if (readable) {
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_TRUE(value.isNull());
            EXPECT_FALSE(error.empty());
            // The reason has to fit on one line, even where the parser's own message spans
            // several.
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

TEST(JsonTextTest, KeepsCommentsOnlyWhenAsked) {
    platform::JsonReadRules rules;
    Json::Value value;
    std::string error;
    ASSERT_TRUE(platform::ReadJsonText("{\"a\": 1 // one\n}", rules, value, error));
    EXPECT_FALSE(value["a"].hasComment(Json::commentAfterOnSameLine));
    // Same text and same value object as before; just this flag differs, so the comment's presence
    // can come from nothing else.
    rules.keepComments = true;
    ASSERT_TRUE(platform::ReadJsonText("{\"a\": 1 // one\n}", rules, value, error));
    EXPECT_EQ(value["a"].getComment(Json::commentAfterOnSameLine), "// one");
}

TEST(JsonTextTest, ALowerDepthLimitIsHonoured) {
    platform::JsonReadRules rules;
    rules.maxDepth = 64;
    Json::Value value;
    std::string error;
    // The limit is inclusive: 64 levels pass and 65 are refused, just as 1000 and 1001 are under
    // the default rules above.
    EXPECT_TRUE(platform::ReadJsonText(Nested(64), rules, value, error)) << error;
    EXPECT_FALSE(platform::ReadJsonText(Nested(65), rules, value, error));
}

}  // namespace
