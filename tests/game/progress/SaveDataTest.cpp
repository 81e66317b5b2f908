/*
 * Fixes the text form of a saved game. ToJson has to produce one exact text and FromJson has to
 * read it back with the same float bits. Damaged input has two outcomes: a text that is no record
 * gives no result and an error, while a readable one gives a record with its values repaired and
 * the repairs listed.
 */
#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Zentrix::Scripts::BlockSaveable;
using Zentrix::Scripts::RowSaveable;
using Zentrix::Scripts::SaveData;

// Key order, the absence of spaces and the ".0" on whole floats are part of the comparison.
// Changing this text means changing the format in which games are stored.
const char* EXAMPLE =
    R"({"score":2,"balls":2,"coins":15,"pointerPosX":0.5,"data":[{"blocks":[{"hp":2,"isDouble":false,"posx":-1.5,"type":0},{"hp":0,"isDouble":false,"posx":0.0,"type":1}],"posy":3.0}]})";

// The record that EXAMPLE spells out. A block lists life, double flag, x and type; a row lists its
// blocks first and then its height.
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
    // Writing the read record again compares all its fields at once, since a lost value would
    // change the text.
    EXPECT_EQ(d->ToJson(), EXAMPLE);
    EXPECT_EQ(d->data.at(0).blocks.at(1).type, 1);
}

TEST(SaveData, FloatsComeBackAsTheSame32BitValues) {
    // The edge cases include negative zero, the smallest normal float and the largest float below
    // 1. Bits are compared because == takes -0.0 and 0.0 as equal and would hide a lost sign.
    const float values[] = {0.71428573f, -2.4285715f, 3.1928573f,      1e-7f,
                            -0.0f,       99.99999f,   1.17549435e-38f, std::bit_cast<float>(0x3F7FFFFFu),
                            -64.00001f,  0.1f};
    for (float v : values) {
        SaveData d;
        d.balls = 1;
        d.pointerPosX = v;
        // The same value goes into the pointer, the row height and the block x, as each is written
        // and read in its own place.
        d.data = {RowSaveable{{BlockSaveable{1, true, v, 0}}, v}};
        auto back = SaveData::FromJson(d.ToJson());
        ASSERT_TRUE(back) << d.ToJson();
        EXPECT_EQ(std::bit_cast<uint32_t>(back->pointerPosX), std::bit_cast<uint32_t>(v)) << d.ToJson();
        EXPECT_EQ(std::bit_cast<uint32_t>(back->data[0].posy), std::bit_cast<uint32_t>(v));
        EXPECT_EQ(std::bit_cast<uint32_t>(back->data[0].blocks[0].posx), std::bit_cast<uint32_t>(v));
    }
    SaveData d;
    d.pointerPosX = 0.71428573f;
    // The comma in the searched text rules out a longer tail: the same float printed as a double
    // would read 0.7142857313156128.
    EXPECT_NE(d.ToJson().find("\"pointerPosX\":0.71428573,"), std::string::npos)
        << "shortest form: " << d.ToJson();
}

TEST(SaveData, MissingKeysReadAsZeroAndUnknownKeysAreIgnored) {
    // The first row has no blocks key, the second has no height and holds one empty block, so
    // defaults are checked at all three levels.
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

// Only a text that is no record at all is dropped: not JSON, not an object, or larger
// than any game can be.
TEST(SaveData, DropsOnlyTextsThatAreNoRecordOfAGame) {
    std::string manyRows = R"({"balls":1,"data":[)";
    // 101 rows here and 65 blocks below are already too many. The rejection is for size alone, as
    // the rows and blocks are empty objects, which are accepted elsewhere.
    for (int i = 0; i < 101; ++i)
        manyRows += i ? ",{}" : "{}";
    manyRows += "]}";
    std::string tooWide = R"({"balls":1,"data":[{"blocks":[)";
    for (int i = 0; i < 65; ++i)
        tooWide += i ? ",{}" : "{}";
    tooWide += "]}]}";
    // A parser that goes one call deeper per bracket has to give up with an error here and not run
    // out of stack.
    std::string deep(100000, '[');
    const std::string cases[] = {"", "not json", "[1,2]", "7", R"("save")", manyRows, tooWide, deep};
    for (const auto& text : cases) {
        std::string error;
        EXPECT_FALSE(SaveData::FromJson(text, &error)) << text.substr(0, 80);
        EXPECT_FALSE(error.empty()) << text.substr(0, 80);
    }
}

// Everything else is read as the saved-game rules say, each repair noted: a missing
// or unusable value gives its default, numbers come into the range a real game has,
// fewer than one ball is one ball, a position that is no number drops its row or object.
TEST(SaveData, ReadsDamagedRecordsLenientlyIntoTheRangeOfARealGame) {
    // One damaged text and the record expected from it. The life and type are those of the first
    // block and are not looked at when no block is left.
    struct Case {
        std::string text;
        std::int32_t score, balls, coins;
        float pointerX;
        size_t rows, blocksOfFirst;
        std::int32_t hp, type;
        bool noted;
    };
    // 2.0 counts as the integer 2 without a note, while 2.5 balls is unusable and becomes 1.
    // Unknown types 7 and -1 are kept as they are, unnoted. In the 1e38 case the pointer falls
    // back to 0 and the first row is dropped; of the other row's three blocks the one at 1e39 and
    // the bare 3 go, leaving one.
    const Case cases[] = {
        {R"({"score":2.0,"balls":3,"data":[{"blocks":[{"hp":4.0,"type":0}]}]})", 2, 3, 0, 0, 1, 1, 4, 0,
         false},
        {R"({"score":3,"data":[{}]})", 3, 1, 0, 0, 1, 0, 0, 0, true},
        {R"({"balls":0,"data":[{}]})", 0, 1, 0, 0, 1, 0, 0, 0, true},
        {R"({"balls":-4,"coins":-5,"score":-1,"data":[{}]})", 0, 1, 0, 0, 1, 0, 0, 0, true},
        {R"({"score":2147483647,"balls":100000,"coins":2147483647,"data":[{}]})", SaveData::MAX_SCORE,
         SaveData::MAX_BALLS, SaveData::MAX_COINS, 0, 1, 0, 0, 0, true},
        {R"({"score":"7","balls":2.5,"data":[{"blocks":[{"isDouble":1,"hp":"x"}]}]})", 0, 1, 0, 0, 1, 1, 0, 0,
         true},
        {R"({"balls":1,"data":[{"blocks":[{"type":7,"hp":2},{"type":-1}]}]})", 0, 1, 0, 0, 1, 2, 2, 7, false},
        {R"({"balls":1,"pointerPosX":1e38,"data":[{"posy":1e38},{"posy":2,"blocks":[{"posx":1e39},3,{}]}]})",
         0, 1, 0, 0, 1, 1, 0, 0, true},
        {R"({"balls":1,"data":{"blocks":[]}})", 0, 1, 0, 0, 0, 0, 0, 0, true},
        {R"({"balls":1,"data":[{"blocks":[{"hp":99999999}]}]})", 0, 1, 0, 0, 1, 1, SaveData::MAX_LIFE, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> repairs;
        auto d = SaveData::FromJson(c.text, nullptr, &repairs);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->score, c.score);
        EXPECT_EQ(d->balls, c.balls);
        EXPECT_EQ(d->coins, c.coins);
        EXPECT_EQ(d->pointerPosX, c.pointerX);
        // Asserted, not expected, because the lines below index the first row.
        ASSERT_EQ(d->data.size(), c.rows);
        if (c.rows > 0) {
            ASSERT_EQ(d->data[0].blocks.size(), c.blocksOfFirst);
            if (c.blocksOfFirst > 0) {
                EXPECT_EQ(d->data[0].blocks[0].hp, c.hp);
                EXPECT_EQ(d->data[0].blocks[0].type, c.type);
            }
        }
        // Works both ways: a repair has to leave a note, and a record that needed none must not.
        EXPECT_EQ(!repairs.empty(), c.noted);
    }
}

} // namespace
