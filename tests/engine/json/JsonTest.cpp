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
    EXPECT_EQ(engine::FindJsonPath(j, "x.0"), nullptr);
    EXPECT_EQ(engine::FindJsonPath(j, "a.b.c.d"), nullptr);
}

TEST(JsonTest, DumpReplacesInvalidUtf8) {
    Json j = std::string("ok\xff");
    EXPECT_NO_THROW((void)engine::DumpJson(j));
}

} // namespace
