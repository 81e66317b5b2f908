// The browser platform's decisions that need no browser: how a fetch's ending becomes
// the client's answer, who may hold a data directory's tab lease, and the display a
// viewport gives the engine.
#include "engine/net/web/FetchRules.h"
#include "engine/os/FrameLoop.h"
#include "engine/platform/web/TabLock.h"
#include "engine/sdl/web/WebLayout.h"

#include <gtest/gtest.h>

namespace {

using engine::HttpLimits;
using engine::fetchrules::Ending;
using engine::fetchrules::Finish;

// Only the body bound is set here; the other limits keep whatever defaults HttpLimits gives them.
HttpLimits Bound(std::size_t bytes) {
    HttpLimits limits;
    limits.maxBodyBytes = bytes;
    return limits;
}

TEST(FetchRules, EndingsBecomeTheDesktopClientsAnswers) {
    const std::string url = "https://config.example.com/v1/settings?id=7";
    struct Case {
        const char* what;
        Ending ending;
        long status;
        std::string body;
        std::string from;
        long wantStatus;
        std::string wantError;
        std::string wantBody;
    };
    // Every row runs with a 4-byte bound, so "gone" fits exactly and survives beside its error. An
    // HTTP error keeps both its status and its body, while a fetch without a usable answer reports
    // status 0 and an empty body, even when bytes ("junk") or a status (200 on the over-the-bound
    // row) had already arrived.
    const Case cases[] = {
        {"ok", Ending::complete, 200, "{}", url, 200, "", "{}"},
        {"ok, no final address", Ending::complete, 200, "x", "", 200, "", "x"},
        {"not modified stays ok", Ending::complete, 304, "", url, 304, "", ""},
        {"http error keeps its body", Ending::complete, 404, "gone", url, 404, "HTTP 404", "gone"},
        {"server error", Ending::complete, 503, "", url, 503, "HTTP 503", ""},
        {"no status is no response", Ending::complete, 0, "junk", url, 0, "no HTTP response", ""},
        {"timed out", Ending::timedOut, 0, "", "", 0, "timed out", ""},
        {"over the bound while reading", Ending::tooLarge, 200, "", url, 0,
         "the answer is larger than 4 bytes", ""},
        {"the browser's reason", Ending::failed, 0, "", "", 0, "Failed to fetch", ""},
    };
    for (const auto& c : cases) {
        // Only the failed ending gets a message, so on the other rows the expected error text has
        // to come from the ending, the status or the bound.
        const std::string message = c.ending == Ending::failed ? "Failed to fetch" : "";
        auto r = Finish(url, c.ending, c.status, c.body, c.from, message, Bound(4));
        EXPECT_EQ(r.status, c.wantStatus) << c.what;
        EXPECT_EQ(r.error, c.wantError) << c.what;
        EXPECT_EQ(r.body, c.wantBody) << c.what;
        // Ok() needs both a status and no error: 304 passes, 404 fails although it has a status,
        // and a timeout fails on both counts.
        EXPECT_EQ(r.Ok(), c.wantError.empty() && c.wantStatus != 0) << c.what;
    }
    // A failure without a message falls back to the text used for a completed fetch with status 0,
    // so the error is never left empty.
    EXPECT_EQ(Finish(url, Ending::failed, 0, "", "", "", Bound(4)).error, "no HTTP response");
}

TEST(FetchRules, TheBodyBoundHoldsAtItsEdge) {
    const std::string url = "https://a.example/";
    EXPECT_TRUE(Finish(url, Ending::complete, 200, "abcd", url, "", Bound(4)).Ok());
    // The ending here is complete, not tooLarge, so Finish has to measure the body itself. Five
    // bytes against a bound of 4 give the same error as a read that was cut off, and nothing of
    // the body is kept.
    auto over = Finish(url, Ending::complete, 200, "abcde", url, "", Bound(4));
    EXPECT_EQ(over.status, 0);
    EXPECT_EQ(over.error, "the answer is larger than 4 bytes");
    EXPECT_TRUE(over.body.empty());
}

TEST(FetchRules, AnAnswerFromAnotherOriginIsRefused) {
    const std::string url = "https://api.example.com:8443/a?x=1";
    struct Case {
        const char* from;
        bool allowed;
    };
    // Scheme, host and port must all match the requested address, with the host compared without
    // regard to case. An address that can't be parsed counts as a different origin.
    const Case cases[] = {
        {"https://api.example.com:8443/b/c", true}, // another path on the same origin
        {"https://API.example.com:8443/a?x=1", true},
        {"https://api.example.com/a", false},       // another port
        {"https://evil.example.com:8443/a", false}, // another host
        {"http://api.example.com:8443/a", false},   // down to plain http
        {"not an address", false},
    };
    for (const auto& c : cases) {
        // The bound of 100 is far above the 4-byte body, so a refusal here can only come from the
        // origin check.
        auto r = Finish(url, Ending::complete, 200, "body", c.from, "", Bound(100));
        EXPECT_EQ(r.Ok(), c.allowed) << c.from;
        if (!c.allowed) {
            EXPECT_EQ(r.error,
                      std::string("refused a redirect to ") + c.from + " (another scheme, host or port)");
            EXPECT_TRUE(r.body.empty()) << c.from;
        }
    }
}

TEST(FetchRules, HeadersAreCheckedAndPackedForTheScript) {
    EXPECT_EQ(engine::fetchrules::CheckHeaders({{"Accept", "text/plain"}, {"X-Empty", ""}}), "");
    // Each bad header follows a good one, so the check has to look past the first entry. The error
    // quotes the name even when the value is at fault, as with the line break in X-Inject.
    for (const auto& [name, value] : engine::HttpHeaders{
             {"", "v"}, {"Bad:Name", "v"}, {"Split\nName", "v"}, {"X-Inject", "a\r\nHost: b"}})
        EXPECT_EQ(engine::fetchrules::CheckHeaders({{"Accept", "*/*"}, {name, value}}),
                  "invalid request header \"" + name + "\"")
            << name;
    // Names and values each end in a newline, so the empty value of B shows up as an empty line.
    // The format has no escaping and relies on CheckHeaders refusing line breaks.
    EXPECT_EQ(engine::fetchrules::PackHeaders({{"A", "1"}, {"B", ""}}), "A\n1\nB\n\n");
    EXPECT_EQ(engine::fetchrules::PackHeaders({}), "");
}

TEST(FetchRules, TimeoutsAreClampedLikeTheDesktops) {
    using ms = std::chrono::milliseconds;
    // The accepted range is 1 to 300000 ms with both ends included; zero and negative timeouts
    // become 1 ms.
    EXPECT_EQ(engine::fetchrules::ClampTimeout(ms(0)), ms(1));
    EXPECT_EQ(engine::fetchrules::ClampTimeout(ms(-5)), ms(1));
    EXPECT_EQ(engine::fetchrules::ClampTimeout(ms(1500)), ms(1500));
    EXPECT_EQ(engine::fetchrules::ClampTimeout(ms(300000)), ms(300000));
    EXPECT_EQ(engine::fetchrules::ClampTimeout(ms(300001)), ms(300000));
}

TEST(TabLock, OnlyTheHolderOrAnExpiredLeaseLetsATabIn) {
    using engine::weblock::MayHold;
    const std::int64_t now = 1'000'000;
    struct Case {
        const char* record;
        bool mayHold;
    };
    // A record is a tab id, a space and an expiry in milliseconds. Another tab's lease blocks only
    // while its expiry is greater than now, so 1000001 blocks and 1000000 does not. Ids are
    // compared whole: "tab" is a prefix of "tabA" and is still a stranger.
    const Case cases[] = {
        {"", true},              // nobody holds it
        {"tabA 1000001", true},  // our own lease
        {"tabB 1000001", false}, // another tab, still alive
        {"tabB 1000000", true},  // expired at this very moment
        {"tabB 999999", true},   // expired
        {"tabB", true},          // unreadable records are nobody's
        {" 1000001", true},
        {"tabB 10x", true},
        {"tabB ", true},
        {"tabBB 1000001", false}, // a longer id is another tab
        {"tab 1000001", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayHold(c.record, "tabA", now), c.mayHold) << '"' << c.record << '"';
}

TEST(TabLock, ALeaseReadsBackAsWritten) {
    // The expiry is too large for 32 bits, so the round trip also shows that it isn't narrowed on
    // the way.
    const engine::weblock::Lease lease{"lq3x-9f2k1a", 1767000000000};
    const auto back = engine::weblock::ParseLease(engine::weblock::FormatLease(lease));
    // This has to be an ASSERT, since the lines below dereference the result.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tab, lease.tab);
    EXPECT_EQ(back->expiresMs, lease.expiresMs);
    // Each data directory needs its own key, or a tab using one directory would lock others out of
    // another.
    EXPECT_NE(engine::weblock::LeaseKey("/data/a"), engine::weblock::LeaseKey("/data/b"));
}

TEST(WebLayout, ThePhonesInsetsBecomeASafeAreaFromTheBottomLeft) {
    using engine::weblayout::Compute;
    // A portrait phone, 390 x 844 CSS pixels at 3x, a notch on top, a home bar below.
    auto phone = Compute(390, 844, 3, {47, 0, 34, 0});
    EXPECT_EQ(phone.width, 1170);
    EXPECT_EQ(phone.height, 2532);
    // Insets are given as top, right, bottom, left in CSS pixels. The bottom 34 * 3 = 102 becomes
    // y because the origin is at the bottom left; the top 47 * 3 = 141 only shortens the height.
    EXPECT_EQ(phone.safeArea, (engine::Rect{0, 102, 1170, 2532 - 141 - 102}));
    // Held sideways: the notch is at the left, the bars at the sides.
    auto side = Compute(844, 390, 3, {0, 47, 21, 47});
    EXPECT_EQ(side.width, 2532);
    EXPECT_EQ(side.height, 1170);
    // Left and right insets take 141 pixels each, 282 in all, but only the left one moves x. The
    // bottom 21 * 3 = 63 sets y.
    EXPECT_EQ(side.safeArea, (engine::Rect{141, 63, 2532 - 282, 1170 - 63}));
    // A desktop browser: no insets, the whole display.
    auto desk = Compute(1280.4f, 719.6f, 1, {});
    // Sizes round to the nearest pixel: 1280.4 goes down and 719.6 goes up.
    EXPECT_EQ(desk.width, 1280);
    EXPECT_EQ(desk.height, 720);
    EXPECT_EQ(desk.safeArea, (engine::Rect{0, 0, 1280, 720}));
}

TEST(WebLayout, OddMeasurementsStayInsideTheDisplay) {
    using engine::weblayout::Compute;
    // Insets larger than the viewport, negative ones, a fractional pixel ratio.
    auto big = Compute(100, 200, 2, {150, -5, 100, 120});
    EXPECT_EQ(big.width, 200);
    EXPECT_EQ(big.height, 400);
    // Top and bottom insets add up to 250 in a viewport 200 high, so the height stops at 0 instead
    // of going negative. The left inset alone, 120 * 2 = 240, exceeds the 200-pixel width, so x
    // and width must be limited too.
    EXPECT_EQ(big.safeArea.height, 0);
    EXPECT_GE(big.safeArea.x, 0);
    EXPECT_LE(big.safeArea.x + big.safeArea.width, big.width);
    auto frac = Compute(411, 731, 2.625f, {24, 0, 0, 0});
    EXPECT_EQ(frac.width, 1079); // 1078.875 rounded
    EXPECT_EQ(frac.height, 1919);
    // The top inset is 24 * 2.625 = 63 pixels; y stays 0 because nothing is taken from the bottom.
    EXPECT_EQ(frac.safeArea, (engine::Rect{0, 0, 1079, 1919 - 63}));
    // Unusable measurements give a 1 x 1 display, never an empty one. NaN needs its own case
    // because every ordered comparison with it is false, so a plain "<= 0" test would let it
    // through.
    for (auto bad : {Compute(0, 800, 2, {}), Compute(400, -1, 2, {}), Compute(400, 800, 0, {}),
                     Compute(std::numeric_limits<float>::quiet_NaN(), 800, 1, {})}) {
        EXPECT_EQ(bad.width, 1);
        EXPECT_EQ(bad.height, 1);
    }
}

TEST(FrameLoop, RunsEachFrameOnceUntilTheFrameEndsIt) {
    int frames = 0;
    engine::os::RunFrameLoop([&]() -> std::optional<std::chrono::microseconds> {
        // The sixth call ends the loop before counting, so frames stays at 5. A zero duration is
        // an ordinary result that keeps the loop going; only nullopt stops it.
        if (frames == 5) return std::nullopt;
        ++frames;
        return std::chrono::microseconds(0);
    });
    EXPECT_EQ(frames, 5);
}

} // namespace
