/*
 * Exercises the engine's JSON helpers on text, typed member reads, dotted paths, files and output.
 * Failures are expected as an empty optional or a null pointer, with the reason in an error string
 * where the call takes one. The limits on size and depth are tested right at their edges, since
 * they keep hostile text from using up stack or memory.
 */
#include "engine/json/Json.h"

#include <gtest/gtest.h>

namespace {

using engine::Json;

TEST(JsonTest, ParseReportsBadTextInsteadOfThrowing) {
    std::string error;
    EXPECT_FALSE(engine::ParseJson("{\"a\": ", &error).has_value());
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    auto ok = engine::ParseJson(R"({"isValidUser": true})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(engine::JsonGet<bool>(*ok, "isValidUser"), true);
}

TEST(JsonTest, TypedReadsRefuseWrongTypesAndOutOfRangeNumbers) {
    // 4294967296 is 2 to the power of 32, too big for a 32-bit int but fine for int64_t. An
    // integer may be read as a double, while 1.5 is not cut down to an int and 7 does not pass for
    // a bool.
    Json j = Json::parse(R"({"small": 7, "big": 4294967296, "neg": -1, "text": "7", "f": 1.5, "b": true})");
    EXPECT_EQ(engine::JsonGet<int>(j, "small"), 7);
    EXPECT_EQ(engine::JsonGet<int>(j, "big"), std::nullopt);
    EXPECT_EQ(engine::JsonGet<std::int64_t>(j, "big"), 4294967296);
    EXPECT_EQ(engine::JsonGet<unsigned>(j, "neg"), std::nullopt);
    EXPECT_EQ(engine::JsonGet<int>(j, "text"), std::nullopt);
    EXPECT_EQ(engine::JsonGet<int>(j, "f"), std::nullopt);
    EXPECT_EQ(engine::JsonGet<double>(j, "small"), 7.0);
    EXPECT_EQ(engine::JsonGet<bool>(j, "small"), std::nullopt);
    EXPECT_EQ(engine::JsonGet<std::string>(j, "missing"), std::nullopt);
    EXPECT_EQ(engine::JsonGet<int>(Json::array(), "small"), std::nullopt);
}

TEST(JsonTest, FindsMembersByDottedPath) {
    Json j = Json::parse(R"({"a": {"b": {"c": 3}}, "x": [1]})");
    ASSERT_NE(engine::FindJsonPath(j, "a.b.c"), nullptr);
    EXPECT_EQ(*engine::FindJsonPath(j, "a.b.c"), 3);
    EXPECT_EQ(engine::FindJsonPath(j, "a.c"), nullptr);
    // Paths go through objects only: an array is not indexed by a number, and a path that runs on
    // past a plain value finds nothing.
    EXPECT_EQ(engine::FindJsonPath(j, "x.0"), nullptr);
    EXPECT_EQ(engine::FindJsonPath(j, "a.b.c.d"), nullptr);
}

// Deep nesting used to overflow the stack (in parsing, copying or printing the value).
TEST(JsonTest, TextsPastTheDepthOrSizeLimitAreNotJson) {
    auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
    };
    // Built by hand because each level needs a key: the opening part 90000 times, then the value
    // 1, then as many closing braces.
    std::string deepObject;
    for (int i = 0; i < 90000; ++i)
        deepObject += "{\"a\":";
    deepObject += "1" + std::string(90000, '}');
    struct Case {
        const char* name;
        std::string text;
        const char* error; // nullptr: parses
    };
    // The string case holds 1000 brackets and an escaped quote, so counting depth must skip
    // strings and notice escapes. The oversized text is 4194304 letters plus two quotes, 2 bytes
    // above the limit.
    const Case cases[] = {
        {"90000 arrays", nested(90000, '[', ']'), "nested deeper than 256 levels"},
        {"90000 objects", deepObject, "nested deeper than 256 levels"},
        {"257 levels", nested(257, '[', ']'), "nested deeper than 256 levels"},
        {"256 levels", nested(256, '[', ']'), nullptr},
        {"brackets in strings", "[\"" + std::string(1000, '[') + "\\\"[\"]", nullptr},
        {"too large", "\"" + std::string(4u << 20, 'x') + "\"", "larger than 4194304 bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto parsed = engine::ParseJson(c.text, &error);
        EXPECT_EQ(parsed.has_value(), c.error == nullptr) << c.name << ": " << error;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
    }
    std::string error;
    // The caller's own limits replace the defaults: 600 bytes of text under 1000, and 300 levels
    // where 300 are allowed, though the default stops at 256.
    EXPECT_TRUE(engine::ParseJson(nested(300, '[', ']'), &error, {1000, 300})) << error;
}

TEST(JsonTest, FileReadsAreBoundedAndNameWhyTheyFailed) {
    struct Case {
        const char* path;
        const char* error;
    };
    // /dev/zero has no end, so the read itself must stop at the limit instead of asking for a file
    // size first.
    for (const auto& c : {Case{"/dev/zero", "larger than"}, Case{"/", "is a directory"},
                          Case{"/nonexistent/settings.json", "No such file"}}) {
        std::string error;
        EXPECT_FALSE(engine::ParseJsonFile(c.path, &error)) << c.path;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind("cannot be read", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    }
}

TEST(JsonTest, DumpReplacesInvalidUtf8) {
    // The byte 0xff never occurs in valid UTF-8, and nlohmann's dump throws on it in its default
    // mode.
    Json j = std::string("ok\xff");
    EXPECT_NO_THROW((void)engine::DumpJson(j));
}

} // namespace
