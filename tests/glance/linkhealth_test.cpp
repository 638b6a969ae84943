// Link health from batch arrival times alone: line use against the framing, quiet gaps, the
// never-pausing receiver and its txbuf texts with their hold, and gaps without data. Every
// time is given, so a busy machine changes nothing.

#include "glance/linkhealth.h"

#include <gtest/gtest.h>

#include <functional>

using kx4::glance::LineFraming;
using kx4::glance::LinkHealth;
using kx4::glance::LinkState;

namespace {

constexpr qint64 kOpen = 1'000'000; // host ms of the opening; any value works

// A receiver sending `bytesPerSecond` each second from `from` to `until`, as a line of
// `lineBytesPerSecond` carries it: the second's bytes leave in one burst at the line's speed,
// read in batches every 35 ms while the burst lasts.
void sendSeconds(LinkHealth &link, qint64 from, qint64 until, qint64 bytesPerSecond, qint64 lineBytesPerSecond)
{
    for (qint64 second = from; second < until; second += 1000) {
        const qint64 burstMs = bytesPerSecond * 1000 / lineBytesPerSecond;
        qint64 sent = 0;
        for (qint64 at = 35; sent < bytesPerSecond; at += 35) {
            const qint64 due = std::min(bytesPerSecond, at >= burstMs ? bytesPerSecond : bytesPerSecond * at / burstMs);
            link.Batch(second + at, due - sent);
            sent = due;
        }
    }
}

TEST(LinkHealth, LineUseCountsTheFramingsBitsOfEachByte)
{
    struct Case {
        const char *framing;
        double bitsPerByte;
        qint64 bytesPerSecond;
        double percent;
    } cases[] = {
        {"8N1 full", 10, 960, 100.0},
        {"8N1 half", 10, 480, 50.0},
        {"7E2", 11, 480, 55.0},
        {"8N1.5", 10.5, 480, 52.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.framing);
        LinkHealth link({9600, c.bitsPerByte, false}, kOpen);
        for (qint64 ms = 100; ms <= 20'000; ms += 100)
            link.Batch(kOpen + ms, c.bytesPerSecond / 10);
        const LinkState state = link.State(kOpen + 20'000);
        ASSERT_TRUE(state.usePercent);
        EXPECT_NEAR(*state.usePercent, c.percent, c.percent * 0.02);
    }
}

TEST(LinkHealth, LineUseInTheFirstSecondsIsOverTheTimeSinceTheOpening)
{
    LinkHealth link({9600, 10, false}, kOpen);
    for (qint64 ms = 100; ms <= 4'000; ms += 100)
        link.Batch(kOpen + ms, 96); // 960 B/s
    EXPECT_NEAR(*link.State(kOpen + 4'000).usePercent, 100.0, 3.0);
    // Within the first second the window is one second, not less.
    LinkHealth early({9600, 10, false}, kOpen);
    early.Batch(kOpen + 200, 480);
    EXPECT_NEAR(*early.State(kOpen + 200).usePercent, 50.0, 0.5);
}

TEST(LinkHealth, ALineAtItsFullRateNeverPausesAndTheSameAtHalfRateDoes)
{
    // 960 bytes a second: on 9600 baud the burst fills the second, on 19200 it takes half.
    LinkHealth full({9600, 10, false}, kOpen);
    LinkHealth half({19200, 10, false}, kOpen);
    sendSeconds(full, kOpen, kOpen + 5'000, 960, 960);
    sendSeconds(half, kOpen, kOpen + 5'000, 960, 1920);
    const LinkState fullState = full.State(kOpen + 5'000);
    const LinkState halfState = half.State(kOpen + 5'000);
    EXPECT_TRUE(fullState.neverPauses);
    EXPECT_TRUE(fullState.Saturated());
    EXPECT_LT(fullState.longestQuietS, 0.1);
    EXPECT_FALSE(halfState.neverPauses);
    EXPECT_FALSE(halfState.Saturated());
    EXPECT_NEAR(halfState.longestQuietS, 0.5, 0.05);
}

TEST(LinkHealth, TheNeverPausesWarningIsHeldTenSecondsAfterItLastApplied)
{
    LinkHealth link({9600, 10, false}, kOpen);
    sendSeconds(link, kOpen, kOpen + 3'000, 960, 960);
    // Then the receiver pauses each second: the warning last applied in the fourth second's burst.
    sendSeconds(link, kOpen + 3'000, kOpen + 30'000, 480, 1920);
    EXPECT_TRUE(link.State(kOpen + 12'000).neverPauses);
    EXPECT_FALSE(link.State(kOpen + 14'000).neverPauses);
}

TEST(LinkHealth, ATxbufTextWarnsForSixtySecondsAndTheHold)
{
    LinkHealth link({9600, 10, false}, kOpen);
    link.TxbufCount(0, kOpen + 100);
    EXPECT_FALSE(link.State(kOpen + 200).txbufWarning);
    link.TxbufCount(2, kOpen + 1'000);
    const LinkState state = link.State(kOpen + 1'000);
    EXPECT_TRUE(state.txbufWarning);
    EXPECT_EQ(state.txbufCount, 2);
    link.TxbufCount(2, kOpen + 30'000); // no new text: the warning still dates from the first
    EXPECT_TRUE(link.State(kOpen + 1'000 + 69'000).txbufWarning);
    EXPECT_FALSE(link.State(kOpen + 1'000 + 70'100).txbufWarning);
    EXPECT_EQ(link.State(kOpen + 1'000 + 70'100).txbufCount, 2);
}

TEST(LinkHealth, GapsOfMoreThanThreeSecondsCountAndOneUnderWayShowsItsLength)
{
    LinkHealth link({9600, 10, false}, kOpen);
    link.Batch(kOpen + 500, 10);
    link.Batch(kOpen + 3'400, 10); // 2.9 s: no gap
    EXPECT_EQ(link.State(kOpen + 3'400).gaps, 0);
    link.Batch(kOpen + 6'500, 10); // 3.1 s
    EXPECT_EQ(link.State(kOpen + 6'500).gaps, 1);
    EXPECT_FALSE(link.State(kOpen + 6'500).noDataForS);
    const LinkState running = link.State(kOpen + 13'700);
    EXPECT_EQ(running.gaps, 2);
    EXPECT_EQ(running.noDataForS, 7);
    link.Batch(kOpen + 14'000, 10);
    EXPECT_EQ(link.State(kOpen + 14'000).gaps, 2) << "the gap that ended is counted once";
    EXPECT_FALSE(link.State(kOpen + 14'000).noDataForS);
}

TEST(LinkHealth, AClosedPortHasNoGapAndAReopenedOneKeepsItsCounts)
{
    LinkHealth link({9600, 10, false}, kOpen);
    link.Batch(kOpen + 100, 10);
    link.Batch(kOpen + 4'000, 10); // one gap
    link.Closed();
    EXPECT_FALSE(link.State(kOpen + 60'000).noDataForS);
    EXPECT_EQ(link.State(kOpen + 60'000).gaps, 1);
    link.Opened(kOpen + 60'000);
    link.Batch(kOpen + 60'050, 10); // the time closed is no gap, nor a quiet gap of the receiver's
    const LinkState state = link.State(kOpen + 60'050);
    EXPECT_EQ(state.gaps, 1);
    EXPECT_LT(state.longestQuietS, 0.1);
}

TEST(LinkHealth, TheLongestQuietGapIsOfTheLastTenSeconds)
{
    LinkHealth link({9600, 10, false}, kOpen);
    link.Batch(kOpen + 100, 10);
    link.Batch(kOpen + 2'100, 10); // 2 s quiet
    qint64 ms = 2'500;
    for (; ms <= 11'000; ms += 400)
        link.Batch(kOpen + ms, 10);
    EXPECT_NEAR(link.State(kOpen + 11'000).longestQuietS, 2.0, 1e-9);
    for (; ms <= 14'000; ms += 400)
        link.Batch(kOpen + ms, 10);
    EXPECT_NEAR(link.State(kOpen + 14'000).longestQuietS, 0.4, 1e-9);
    EXPECT_NEAR(link.State(kOpen + 14'700).longestQuietS, 1.0, 1e-9) << "one under way counts";
}

} // namespace
