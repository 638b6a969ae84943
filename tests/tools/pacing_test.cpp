// The byte schedule of a paced line: N baud in 8N1 carries N/10 bytes a second, written in
// chunks of about 20 ms of line time. Time is handed in; no clock is read.

#include "pacing.h"

#include <gtest/gtest.h>

namespace {

using namespace gpssim;
using namespace std::chrono_literals;
using std::chrono::nanoseconds;

struct CarryCase {
    const char *legend;
    std::uint32_t baud;
    nanoseconds elapsed;
    std::uint64_t bytes;
};

void PrintTo(const CarryCase &c, std::ostream *os) { *os << c.legend; }

class Carried : public testing::TestWithParam<CarryCase> {};

TEST_P(Carried, wholeBytesOnly)
{
    EXPECT_EQ(bytesCarried(GetParam().elapsed, GetParam().baud), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Carried,
    testing::Values(CarryCase{"oneSecondAt9600", 9600, 1s, 960},
                    CarryCase{"justShortOfTheFirstByte", 9600, nanoseconds(1'041'666), 0},
                    CarryCase{"firstByteComplete", 9600, nanoseconds(1'041'667), 1},
                    CarryCase{"justShortOfASecond", 9600, nanoseconds(999'999'999), 959},
                    CarryCase{"oddRate110", 110, 1s, 11},
                    CarryCase{"fractionCarriesOverSeconds", 110, 1900ms, 20},
                    CarryCase{"anHourAt115200", 115200, 1h, 41'472'000},
                    CarryCase{"thirtyDaysAtFourMegabaudNoOverflow", 4'000'000, 720h, 1'036'800'000'000},
                    CarryCase{"negativeElapsed", 9600, -1s, 0}),
    [](const testing::TestParamInfo<CarryCase> &info) { return std::string(info.param.legend); });

// timeToCarry is the exact inverse: n bytes at that time, n - 1 a nanosecond before.
TEST(Pacing, timeToCarryIsTheEarliestInstant)
{
    for (std::uint32_t baud : {110u, 300u, 4800u, 9600u, 115200u, 921600u, 4'000'000u})
        for (std::uint64_t n : {1ull, 7ull, 19ull, 960ull, 1'000'003ull, 3'000'000'000ull}) {
            const nanoseconds t = timeToCarry(n, baud);
            EXPECT_EQ(bytesCarried(t, baud), n) << baud << " baud, " << n << " bytes";
            EXPECT_EQ(bytesCarried(t - 1ns, baud), n - 1) << baud << " baud, " << n << " bytes";
        }
}

// A writer that sleeps until nextWrite() and writes its allowance: 9600 bytes at 9600 baud
// take 10 s of line time, in chunks of no more than 20 ms of it.
TEST(Pacing, writerFollowingTheScheduleKeepsTheLineRate)
{
    const Clock::time_point t0{};
    Pacer pacer(9600);
    pacer.start(t0);
    std::size_t left = 9600;
    std::size_t writes = 0;
    Clock::time_point now = t0;
    while (left > 0) {
        now = std::max(now, pacer.nextWrite(left));
        const std::size_t n = std::min(pacer.allowance(now), left);
        ASSERT_GT(n, 0u);
        ASSERT_LE(n, chunkBytes(9600));
        pacer.consumed(n);
        left -= n;
        ++writes;
    }
    EXPECT_EQ(now - t0, timeToCarry(9600, 9600));
    EXPECT_EQ(now - t0, 10s);
    EXPECT_EQ(writes, (9600 + chunkBytes(9600) - 1) / chunkBytes(9600));
}

TEST(Pacing, restartForgetsUnusedLineTime)
{
    const Clock::time_point t0{};
    Pacer pacer(9600);
    pacer.start(t0);
    pacer.consumed(100);
    EXPECT_EQ(pacer.allowance(t0 + 10s), 9500u) << "idle time is credit until restarted";
    pacer.start(t0 + 10s);
    EXPECT_EQ(pacer.allowance(t0 + 10s), 0u);
    EXPECT_EQ(pacer.nextWrite(5), t0 + 10s + timeToCarry(5, 9600)) << "a short rest waits for itself only";
}

TEST(Pacing, slowAndUnpacedLines)
{
    EXPECT_EQ(chunkBytes(300), 1u);
    EXPECT_EQ(chunkBytes(9600), 19u);
    Pacer fast(std::nullopt);
    fast.start(Clock::time_point{});
    fast.consumed(1'000'000);
    EXPECT_FALSE(fast.paced());
    EXPECT_EQ(fast.allowance(Clock::time_point{}), std::numeric_limits<std::size_t>::max());
}

} // namespace
