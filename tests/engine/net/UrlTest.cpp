/*
 * Runs each sample through Encode and back through Decode, then feeds Decode input that Encode
 * would not produce.
 */
#include "engine/net/Url.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlTest, EncodeKeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string in, out;
    };
    for (const auto& [in, out] : {Case{"abcXYZ019-._~", "abcXYZ019-._~"}, Case{"a b", "a%20b"},
                                  Case{"x&gaid=evil", "x%26gaid%3Devil"}, Case{"100%", "100%25"},
                                  Case{"é", "%C3%A9"}, Case{"/?#+", "%2F%3F%23%2B"}, Case{"", ""}}) {
        EXPECT_EQ(engine::Url::Encode(in), out) << in;
        EXPECT_EQ(engine::Url::Decode(out), in) << out;
    }
}

TEST(UrlTest, DecodeLeavesMalformedEscapesAlone) {
    EXPECT_EQ(engine::Url::Decode("%zz%4"), "%zz%4");
    // A plus decodes to a space although Encode writes %20, and lower-case hex digits are accepted
    // too.
    EXPECT_EQ(engine::Url::Decode("a+b%2b"), "a b+");
}

} // namespace
