#include "engine/physics/PairBits.h"

#include <gtest/gtest.h>

using engine::PairBits;

// Pairs read the same from both sides, a released slot forgets its pairs (as the
// lower and as the higher slot) and comes back clear, and slots run out at MAX_SLOTS.
TEST(PairBitsTest, PairsAreSymmetricForgottenOnReleaseAndSlotsAreBounded) {
    PairBits bits;
    int s[5];
    for (int& slot : s)
        slot = bits.Acquire();
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[4], 4);
    const std::pair<int, int> pairs[] = {{0, 1}, {3, 1}, {4, 2}, {1, 4}, {0, 4}};
    for (auto [a, b] : pairs) {
        EXPECT_TRUE(bits.Set(a, b));
        EXPECT_FALSE(bits.Set(b, a)) << a << "," << b << " set twice";
    }
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) {
            if (a == b) continue;
            bool set = false;
            for (auto [x, y] : pairs)
                set |= (x == a && y == b) || (x == b && y == a);
            EXPECT_EQ(bits.Test(a, b), set) << a << "," << b;
        }
    EXPECT_TRUE(bits.Clear(4, 0));
    EXPECT_FALSE(bits.Clear(0, 4));
    EXPECT_FALSE(bits.Test(0, 4));

    // Slot 1 is the higher slot of (0, 1) and the lower one of (3, 1) and (1, 4).
    bits.Release(1);
    EXPECT_EQ(bits.slotsInUse(), 4);
    EXPECT_EQ(bits.Acquire(), 1);
    for (int other : {0, 2, 3, 4})
        EXPECT_FALSE(bits.Test(1, other)) << other;
    EXPECT_TRUE(bits.Test(2, 4)) << "a pair of other slots was lost";

    while (bits.slotsInUse() < PairBits::MAX_SLOTS)
        ASSERT_GE(bits.Acquire(), 0);
    EXPECT_EQ(bits.Acquire(), -1);
    const int last = PairBits::MAX_SLOTS - 1;
    EXPECT_TRUE(bits.Set(last, last - 1));
    EXPECT_TRUE(bits.Set(0, last));
    bits.Release(last);
    EXPECT_EQ(bits.Acquire(), last);
    EXPECT_FALSE(bits.Test(last, last - 1));
    EXPECT_FALSE(bits.Test(0, last));
}
