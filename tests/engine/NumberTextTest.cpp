// The number-text replacement (engine::portable, what the browser build uses) held to
// the standard library's std::to_chars / std::from_chars, character for character: the
// saved progress and the settings read and write numbers through it, and must be the
// same text on both platforms.
#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives the reference text. std::to_chars writes no terminating zero, so the string is built from
// the range up to r.ptr. The shortest text of a double is at most 24 characters, so 64 bytes leave
// plenty of room.
template <class F> std::string StdText(F v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The same steps through the replacement. The error code is checked here too, so a refused write
// is reported as such and not only as a differing text.
template <class F> std::string PortableText(F v) {
    char buf[64];
    auto r = engine::portable::ToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

// Every value of `values` writes as the standard library writes it, and reads back.
template <class F> void ExpectSameText(const std::vector<F>& values, const char* what) {
    // Counts failed writes and failed reads together. The increment sits behind the && and so
    // happens only on a failure; the first ten are printed one by one and the final check gives
    // the total.
    int mismatches = 0;
    for (F v : values) {
        const std::string expected = StdText(v);
        const std::string got = PortableText(v);
        if (got != expected && ++mismatches <= 10)
            ADD_FAILURE() << what << ": " << expected << " written as " << got;
        // NaN equals nothing, itself included, so only its text is compared and the reading back
        // is left out.
        if (!std::isnan(v)) {
            F back{};
            auto r = engine::portable::FromChars(got.data(), got.data() + got.size(), back,
                                                 std::chars_format::general);
            // -0.0 == 0.0 holds, so the sign bit is compared as well; otherwise a lost minus on
            // zero would pass.
            const bool same = back == v && std::signbit(back) == std::signbit(v);
            if ((r.ec != std::errc() || !same) && ++mismatches <= 10)
                ADD_FAILURE() << what << ": " << got << " does not read back";
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

template <class F> std::vector<F> EdgeValues() {
    using L = std::numeric_limits<F>;
    std::vector<F> v = {F(0),           -F(0),
                        F(1),           F(-1),
                        F(0.1),         F(0.2),
                        F(0.3),         F(1) / F(3),
                        F(2) / F(3),    F(8192),
                        F(100),         F(1e5),
                        F(123456),      F(1234567),
                        F(1e-5),        F(0.001),
                        F(0.0001),      F(1.5),
                        F(-2.75),       F(1e15),
                        F(1e16),        F(1e17),
                        F(9.5),         F(0.5),
                        F(0.25),        F(1e-7),
                        F(5e-5),        F(12.5),
                        L::min(),       L::max(),
                        L::lowest(),    L::denorm_min(),
                        L::epsilon(),   -L::denorm_min(),
                        L::infinity(),  -L::infinity(),
                        L::quiet_NaN(), -L::quiet_NaN()};
    // Powers of two: the values whose neighbours below are nearer than those above.
    for (int e = L::min_exponent - L::digits; e < L::max_exponent; ++e)
        v.push_back(std::ldexp(F(1), e));
    // Round numbers and their neighbours, where fixed and scientific texts trade places.
    for (int e = -12; e <= 22; ++e) {
        // The power is computed in double and then rounded to F, so for float p is the float
        // nearest to the power of ten.
        F p = static_cast<F>(std::pow(10.0, e));
        v.push_back(p);
        // One representable step up, and on the next line one step down, since p is positive. Such
        // neighbours usually need many more digits than the round number, which can change which
        // notation is shorter.
        v.push_back(std::nextafter(p, L::infinity()));
        v.push_back(std::nextafter(p, F(0)));
        v.push_back(p * F(7));
    }
    return v;
}

// Finite values from random bit patterns, and random values of game-like size.
template <class U, class F> std::vector<F> RandomValues(std::uint64_t seed, int count) {
    // The seed is fixed, so each run draws the same bit patterns and a failure can be repeated.
    std::mt19937_64 rng(seed);
    std::vector<F> v;
    // A pass adds one or two values, so the result can hold one more than count.
    while (static_cast<int>(v.size()) < count) {
        // The cast to U keeps the low bits that fit: 32 for float, all 64 for double. bit_cast
        // needs U and F to be of equal size.
        F bits = std::bit_cast<F>(static_cast<U>(rng()));
        if (std::isfinite(bits)) v.push_back(bits);
        v.push_back(static_cast<F>(std::uniform_real_distribution<double>(-5000.0, 5000.0)(rng)));
    }
    return v;
}

TEST(NumberText, WritesDoublesAsTheStandardLibraryDoes) {
    ExpectSameText(EdgeValues<double>(), "edge doubles");
    ExpectSameText(RandomValues<std::uint64_t, double>(1, 40000), "random doubles");
}

TEST(NumberText, WritesFloatsAsTheStandardLibraryDoes) {
    ExpectSameText(EdgeValues<float>(), "edge floats");
    ExpectSameText(RandomValues<std::uint32_t, float>(2, 40000), "random floats");
}

TEST(NumberText, ShortBufferIsTooLargeAsTheStandardLibrarySays) {
    for (double v : {1e+300, 0.1, -1234.5, 0.0}) {
        const std::string text = StdText(v);
        // The last room equals the text's length and must succeed: "0.1" fails with 0, 1 and 2
        // characters and fits in 3.
        for (std::size_t room = 0; room <= text.size(); ++room) {
            char std_buf[64], our_buf[64];
            auto s = std::to_chars(std_buf, std_buf + room, v);
            auto o = engine::portable::ToChars(our_buf, our_buf + room, v);
            EXPECT_EQ(o.ec, s.ec) << text << " in " << room;
            // The two buffers lie at different addresses, so offsets are compared. When the text
            // does not fit, std::to_chars returns the end of the range, which makes the offset
            // equal to room.
            EXPECT_EQ(o.ptr - our_buf, s.ptr - std_buf) << text << " in " << room;
            // After a failure the buffer's contents are unspecified, so the characters are
            // compared only on success.
            if (s.ec == std::errc()) {
                EXPECT_EQ(std::string(our_buf, o.ptr), text);
            }
        }
    }
}

struct ReadCase {
    const char* text;
    std::chars_format format;
};

// Each text reads (value, where it stops, the error) as std::from_chars reads it.
template <class F> void ExpectSameReading(const ReadCase& c) {
    const char* b = c.text;
    const char* e = b + std::strlen(b);
    // std::from_chars leaves the value alone when it fails. No case reads as -42, so a replacement
    // that writes its output on an error is caught.
    F expected = F(-42), got = F(-42);
    auto s = std::from_chars(b, e, expected, c.format);
    auto o = engine::portable::FromChars(b, e, got, c.format);
    EXPECT_EQ(o.ec, s.ec) << '"' << c.text << '"';
    // Where reading stops matters as much as the value: "12abc" stops after 2 characters, and
    // "1e+" after 1, as its exponent has no digits.
    EXPECT_EQ(o.ptr - b, s.ptr - b) << '"' << c.text << '"';
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << '"' << c.text << '"';
    } else {
        EXPECT_EQ(got, expected) << '"' << c.text << '"';
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << '"' << c.text << '"';
    }
}

TEST(NumberText, ReadsAsTheStandardLibraryReads) {
    // General takes a number with or without an exponent, scientific demands one, so "15" fails,
    // and fixed ignores it, so "1e5" reads as 1 and stops at the e.
    const auto G = std::chars_format::general;
    const auto S = std::chars_format::scientific;
    const auto X = std::chars_format::fixed;
    const ReadCase cases[] = {
        {"1.5", G},
        {"-0", G},
        {"0.1", G},
        {"8192", G},
        {"1e+300", G},
        {"5e-324", G},
        {"4.9e-324", G},
        {"2.2250738585072014e-308", G},
        {"1.7976931348623157e308", G},
        {"+1", G},
        {" 1", G},
        {"", G},
        {"-", G},
        {".", G},
        {".5", G},
        {"5.", G},
        {"-.5e1", G},
        {"0x1p3", G},
        {"1e", G},
        {"1e+", G},
        {"1e5x", G},
        {"1E5", G},
        {"12abc", G},
        {"00012", G},
        {"inf", G},
        {"-Infinity", G},
        {"infin", G},
        {"nan", G},
        {"NaN(123)", G},
        {"1e400", G},
        {"-1e400", G},
        {"1e5", X},
        {"15", S},
        {"1.5e2", S},
        {"0.000001", G},
        {"123456789012345678901234567890", G},
        {"3.4028235e38", G},
        {"3.5e38", G},
        {"1e-46", G},
        {"1.4e-45", G},
        {"0.30000000000000004", G},
    };
    for (const ReadCase& c : cases) {
        // Each text is read in both widths because the limits differ: "3.5e38" is an ordinary
        // double but overflows a float, and "1e-46" is too small for a float only.
        ExpectSameReading<double>(c);
        ExpectSameReading<float>(c);
    }
}

// The functions the program calls are the standard library's here: the same text.
TEST(NumberText, ProgramFunctionsWriteTheShortestText) {
    // The shorter notation wins and a tie goes to fixed: "0.001" and "1e-03" both take five
    // characters. 100000 below takes six in fixed and five as "1e+05", so it turns scientific.
    EXPECT_EQ(engine::NumberText(0.001), "0.001");
    EXPECT_EQ(engine::NumberText(8192.0), "8192");
    EXPECT_EQ(engine::NumberText(1e300), "1e+300");
    // The float must be written as a float; widened to double first, it would come out as
    // 0.10000000149011612.
    EXPECT_EQ(engine::NumberText(0.1f), "0.1");
    EXPECT_EQ(engine::NumberText(100000.0), "1e+05");
    double back = 0;
    const std::string text = "0.30000000000000004";
    auto r = engine::NumberFromChars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(r.ec, std::errc());
    // In double 0.1 + 0.2 is not the value nearest to 0.3, and it takes all 17 digits to tell them
    // apart, so a reader that drops the last one fails here.
    EXPECT_EQ(back, 0.1 + 0.2);
}

} // namespace
