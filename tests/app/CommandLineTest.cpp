/*
 * Feeds argument lists to CommandLine::Parse and checks both results: the filled fields on
 * success, and false with a message in `error` on failure. Options that were not given stay empty,
 * and a refused one is named along with the values it accepts.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, ParsesEveryOption) {
    CommandLine cl;
    std::string error;
    // Stops the test on failure, because the optional fields are dereferenced below.
    ASSERT_TRUE(CommandLine::Parse({"--headless", "--data-dir", "/tmp/d", "--settings", "a.json", "--set",
                                    "x.y=3", "--seed", "42", "--screen", "1080x2340", "--dpi", "480", "--log",
                                    "l.txt", "--frames", "10", "--screenshot", "s.png"},
                                   cl, error))
        << error;
    EXPECT_TRUE(cl.headless);
    EXPECT_EQ(cl.dataDir, "/tmp/d");
    EXPECT_EQ(cl.overrides, std::vector<std::string>{"x.y=3"});
    EXPECT_EQ(*cl.seed, 42u);
    EXPECT_EQ(cl.screen->second, 2340);
    EXPECT_EQ(*cl.frames, 10);
    EXPECT_FALSE(cl.autoplayGames);
    CommandLine bare;
    // The word after --autoplay is another option, so it is not taken as the count: autoplayGames
    // becomes 0 and --headless still counts. An explicit 0 is refused in the test below.
    ASSERT_TRUE(CommandLine::Parse({"--autoplay", "--headless"}, bare, error));
    EXPECT_EQ(*bare.autoplayGames, 0);
    EXPECT_TRUE(bare.headless);
}

TEST(CommandLine, BadInputNamesTheOptionAndWhatWasExpected) {
    struct Case {
        std::vector<std::string> args;
        std::string expect;
    };
    // 4295067296 is 2^32 + 100000, which would pass as 100000 if cut to 32 bits; 2147483648 is one
    // above the largest 32-bit int. Both must be refused by their full value.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--frames"}, "--frames expects a frame count"},
        {{"--frames", "-3"}, "--frames expects a whole number from 0 to 10000000, got '-3'"},
        {{"--frames", "4295067296"}, "--frames expects a whole number from 0 to 10000000, got '4295067296'"},
        {{"--frames", "2147483648"}, "--frames expects a whole number from 0 to 10000000, got '2147483648'"},
        {{"--autoplay", "1000001"}, "--autoplay expects a number of games from 1 to 1000000"},
        {{"--autoplay", "1", "--frames", "2000"}, "--frames and --autoplay cannot be combined"},
        {{"--frames", "20", "--autoplay"}, "--frames and --autoplay cannot be combined"},
        {{"--script", "s.txt", "--frames", "5"}, "--frames and --script cannot be combined"},
        {{"--data-dir", ""}, "--data-dir expects a directory, got an empty name"},
        {{"--seed", "abc"}, "--seed expects a whole number >= 0, got 'abc'"},
        {{"--screen", "100"}, "--screen expects WIDTHxHEIGHT"},
        {{"--screen", "10x10"}, "--screen expects WIDTHxHEIGHT"},
        {{"--dpi", "nan"}, "--dpi expects a number from 30 to 2000"},
        {{"--set", "novalue"}, "--set expects KEY=VALUE, got 'novalue'"},
        {{"--autoplay", "0"}, "--autoplay expects a number of games from 1 to 1000000"},
        {{"--script", "s.txt", "--autoplay"}, "cannot be combined"},
    };
    for (const auto& c : cases) {
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(CommandLine::Parse(c.args, cl, error)) << c.args[0];
        // A substring match, so a case may give just part of the message.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}
