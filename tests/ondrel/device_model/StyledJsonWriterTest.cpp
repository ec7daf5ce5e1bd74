#include "ondrel/device_model/StyledJsonWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(StyledJsonWriterTest, WritesSmallDocuments) {
    struct Case {
        const char* what;
        Json::Value value;
        const char* text;
    };
    Json::Value object(Json::objectValue);
    object["b"] = 1;
    object["a"] = Json::Value(Json::arrayValue);
    const Case cases[] = {
        {"null", Json::Value(), "null\n"},
        {"empty object", Json::Value(Json::objectValue), "{}\n"},
        {"empty array", Json::Value(Json::arrayValue), "[]\n"},
        {"members in key order", object, "{\n   \"a\" : [],\n   \"b\" : 1\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StyledJsonWriter().Write(c.value), c.text);
    }
}

}  // namespace
