// ParseJson builds values without throwing (the browser build cannot catch exceptions)
// and must still read and refuse exactly what nlohmann's throwing parser does, with the
// same error text.
#include "engine/json/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseJsonWithoutThrowing, AgreesWithTheThrowingParser) {
    const std::string inputs[] = {
        // refused
        "",
        " ",
        "{",
        "[1,]",
        "tru",
        "{\"a\": 1} x",
        "\"\\uZZZZ\"",
        "{\"a\" 1}",
        "01",
        "\"open",
        "nul",
        "http://127.0.0.1:8000/",
        "[1, 2",
        "{\"a\": [}",
        // read
        "0",
        "-1.5e3",
        "true",
        "null",
        "\"text\"",
        "[]",
        "{}",
        "{\"a\": {\"b\": [1, \"x\", false, null]}}",
        " \n[1, 2.5, \"\\u00e9\"]\t",
        "18446744073709551615",
        "1e400",
    };
    for (const auto& text : inputs) {
        SCOPED_TRACE(text);
        std::string error = "untouched";
        const auto quiet = engine::ParseJson(text, &error);
        try {
            const auto thrown = engine::Json::parse(text);
            ASSERT_TRUE(quiet.has_value()) << error;
            EXPECT_EQ(*quiet, thrown);
            EXPECT_EQ(engine::DumpJson(*quiet), engine::DumpJson(thrown));
        } catch (const engine::Json::exception& e) {
            EXPECT_FALSE(quiet.has_value());
            EXPECT_EQ(error, e.what());
        }
    }
}

} // namespace
