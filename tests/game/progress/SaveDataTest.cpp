#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

namespace {

using Zentrix::Scripts::BlockSaveable;
using Zentrix::Scripts::RowSaveable;
using Zentrix::Scripts::SaveData;

const char* EXAMPLE =
    R"({"score":2,"balls":2,"coins":15,"pointerPosX":0.5,"data":[{"blocks":[{"hp":2,"isDouble":false,"posx":-1.5,"type":0},{"hp":0,"isDouble":false,"posx":0.0,"type":1}],"posy":3.0}]})";

SaveData Example() {
    SaveData d;
    d.score = 2;
    d.balls = 2;
    d.coins = 15;
    d.pointerPosX = 0.5f;
    d.data = {RowSaveable{{BlockSaveable{2, false, -1.5f, 0}, BlockSaveable{0, false, 0.0f, 1}}, 3.0f}};
    return d;
}

TEST(SaveData, WritesTheRecordTextByteForByte) {
    EXPECT_EQ(Example().ToJson(), EXAMPLE);
}

TEST(SaveData, ReadsItsOwnTextBack) {
    auto d = SaveData::FromJson(EXAMPLE);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ToJson(), EXAMPLE);
    EXPECT_EQ(d->data.at(0).blocks.at(1).type, 1);
}

TEST(SaveData, FloatsComeBackAsTheSame32BitValues) {
    const float values[] = {0.71428573f, -2.4285715f,   3.1928573f,      1e-7f,
                            -0.0f,       3.4028235e38f, 1.17549435e-38f, std::bit_cast<float>(0x3F7FFFFFu),
                            16777217.0f, 0.1f};
    for (float v : values) {
        SaveData d;
        d.balls = 1;
        d.pointerPosX = v;
        d.data = {RowSaveable{{BlockSaveable{1, true, v, 0}}, v}};
        auto back = SaveData::FromJson(d.ToJson());
        ASSERT_TRUE(back) << d.ToJson();
        EXPECT_EQ(std::bit_cast<uint32_t>(back->pointerPosX), std::bit_cast<uint32_t>(v)) << d.ToJson();
        EXPECT_EQ(std::bit_cast<uint32_t>(back->data[0].posy), std::bit_cast<uint32_t>(v));
        EXPECT_EQ(std::bit_cast<uint32_t>(back->data[0].blocks[0].posx), std::bit_cast<uint32_t>(v));
    }
    SaveData d;
    d.pointerPosX = 0.71428573f;
    EXPECT_NE(d.ToJson().find("\"pointerPosX\":0.71428573,"), std::string::npos)
        << "shortest form: " << d.ToJson();
}

TEST(SaveData, MissingKeysReadAsZeroAndUnknownKeysAreIgnored) {
    auto d = SaveData::FromJson(R"({"balls":3,"extra":{"x":[1,2]},"data":[{"posy":1.5},{"blocks":[{}]}]})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->score, 0);
    EXPECT_EQ(d->coins, 0);
    EXPECT_EQ(d->pointerPosX, 0.0f);
    ASSERT_EQ(d->data.size(), 2u);
    EXPECT_TRUE(d->data[0].blocks.empty());
    EXPECT_EQ(d->data[1].posy, 0.0f);
    const BlockSaveable& b = d->data[1].blocks.at(0);
    EXPECT_EQ(b.hp, 0);
    EXPECT_FALSE(b.isDouble);
    EXPECT_EQ(b.type, 0);
}

TEST(SaveData, RejectsTextsTheGameCannotApply) {
    std::string millionRows = R"({"balls":1,"data":[)";
    for (int i = 0; i < 1000000; ++i)
        millionRows += i ? ",{}" : "{}";
    millionRows += "]}";
    std::string tooWide = R"({"balls":1,"data":[{"blocks":[)";
    for (int i = 0; i < 65; ++i)
        tooWide += i ? ",{}" : "{}";
    tooWide += "]}]}";
    const std::string cases[] = {
        "",
        "not json",
        "[1,2]",
        R"({"balls":1,"data":[{"blocks":[{"posx":NaN}]}]})",
        R"({"balls":1,"pointerPosX":1e39,"data":[{}]})",
        R"({"balls":1,"data":[{"posy":-1e40}]})",
        R"({"score":"7","balls":1,"data":[{}]})",
        R"({"score":2.0,"balls":1,"data":[{}]})",
        R"({"score":4294967296,"balls":1,"data":[{}]})",
        R"({"balls":1,"data":{"blocks":[]}})",
        R"({"balls":1,"data":[{"blocks":[{"isDouble":1}]}]})",
        R"({"balls":1,"data":[{"blocks":[{"type":7}]}]})",
        R"({"balls":1,"data":[{"blocks":[{"type":-1}]}]})",
        R"({"balls":1,"data":[{"blocks":[3]}]})",
        R"({"balls":0,"data":[{}]})",
        R"({"balls":1,"coins":-5,"data":[{}]})",
        R"({"balls":1,"score":-1,"data":[{}]})",
        millionRows,
        tooWide,
    };
    for (const auto& text : cases) {
        std::string error;
        EXPECT_FALSE(SaveData::FromJson(text, &error)) << text.substr(0, 80);
        EXPECT_FALSE(error.empty()) << text.substr(0, 80);
    }
}

} // namespace
