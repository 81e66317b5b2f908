/*
 * Checks a weighted random pick from three sides: the long-run shares, the handling of zero
 * weights and the exact item for each draw value. The tests seed GameRandom, so their results
 * repeat from run to run.
 */
#include "TestEngine.h"

#include "game/rows/ItemPicker.h"
#include "game/session/GameRandom.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Zentrix::Scripts::GameRandom;
using Zentrix::Scripts::ItemPicker;
using Items = std::vector<std::pair<std::string, std::int32_t>>;

TEST(ItemPicker, DrawsEachItemWithItsShareOfTheWeights) {
    testing_support::HeadlessEngine h;
    GameRandom::Seed(11);
    std::map<std::string, int> seen;
    const int draws = 30000;
    for (int i = 0; i < draws; ++i)
        ++seen[ItemPicker<std::string>::Pick({{"A", 6}, {"B", 3}, {"C", 1}})];
    // The tolerance of 0.02 is 600 of the 30000 draws, about seven standard deviations for a share
    // of 0.6.
    EXPECT_NEAR(seen["A"] / double(draws), 0.6, 0.02);
    EXPECT_NEAR(seen["B"] / double(draws), 0.3, 0.02);
    EXPECT_NEAR(seen["C"] / double(draws), 0.1, 0.02);
}

TEST(ItemPicker, ZeroWeightsAreNeverDrawnAndAllZeroGivesNothing) {
    testing_support::HeadlessEngine h;
    GameRandom::Seed(3);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(ItemPicker<std::string>::Pick({{"A", 0}, {"B", 5}}), "B");
        EXPECT_EQ(ItemPicker<std::string>::Pick({{"A", 0}}), "");
    }
    EXPECT_EQ(ItemPicker<std::string>::Pick({}), "");
}

// The draw r in [0, total) walks the items sorted by weight, ties in table order:
// for (A 2, B 1, C 2) that is B for r = 0, A for 1..2, C for 3..4.
TEST(ItemPicker, WalksTheItemsSortedByWeightKeepingTableOrderOnTies) {
    testing_support::HeadlessEngine h;
    const Items table{{"A", 2}, {"B", 1}, {"C", 2}};
    const char* byDraw[] = {"B", "A", "A", "C", "C"};
    std::map<int, int> drawsSeen;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        GameRandom::Seed(seed);
        const int r = GameRandom::Range(0, 5);
        // Seeding again with the same value makes Pick see the number just read into r. This holds
        // as long as Pick takes its first draw over the same range, the weight total 2 + 1 + 2 =
        // 5.
        GameRandom::Seed(seed);
        EXPECT_EQ(ItemPicker<std::string>::Pick(table), byDraw[r]) << "r = " << r;
        ++drawsSeen[r];
    }
    // Without this, a seed range that missed a value would leave its entry in byDraw untested.
    EXPECT_EQ(drawsSeen.size(), 5u) << "every draw value was exercised";
}

} // namespace
