// The room the limits leave, and the guard that stops growth short of it.

#include "platform/memoryroom.h"

#include "tests/support/legendname.h"

#include <gtest/gtest.h>

using kx4::GrowthGuard;
using kx4::MemoryReadings;
using kx4::ReadMemoryReadings;
using kx4::RoomOf;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

struct RoomCase {
    const char *legend;
    MemoryReadings readings;
    std::optional<qint64> room;
};

class Room : public testing::TestWithParam<RoomCase> {};

TEST_P(Room, isTheLeastTheLimitsLeave)
{
    EXPECT_EQ(RoomOf(GetParam().readings), GetParam().room);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Room,
    testing::Values(
        RoomCase{"nothing bounds it", {}, std::nullopt},
        RoomCase{"address space limit less the mapped size",
                 {.addressLimit = 400 * kMiB, .mapped = 230 * kMiB}, 170 * kMiB},
        RoomCase{"cgroup limit less the resident size",
                 {.mapped = 900 * kMiB, .cgroupLimit = 512 * kMiB, .resident = 200 * kMiB}, 312 * kMiB},
        RoomCase{"the machine's available memory",
                 {.addressLimit = 4096 * kMiB, .mapped = 230 * kMiB, .available = 100 * kMiB}, 100 * kMiB},
        RoomCase{"past a limit already",
                 {.addressLimit = 200 * kMiB, .mapped = 230 * kMiB, .available = 100 * kMiB}, -30 * kMiB}),
    [](const testing::TestParamInfo<RoomCase> &info) { return LegendName(info.param.legend); });

// A process whose mapped size is what the guard allowed so far, under a 400 MiB limit.
struct FakeProcess {
    qint64 mapped = 230 * kMiB;
    int readings = 0;
    MemoryReadings Read()
    {
        ++readings;
        return {.addressLimit = 400 * kMiB, .mapped = mapped};
    }
};

TEST(GrowthGuard, stopsGrowthAHeadroomShortOfTheLimitAndReadsOnlyEveryMebibyte)
{
    FakeProcess process;
    GrowthGuard guard([&process] { return process.Read(); }, 96 * kMiB, kMiB);
    qint64 allowed = 0;
    for (int i = 0; i < 4000 && guard.Allows(64 * 1024); ++i) {
        allowed += 64 * 1024;
        process.mapped += 64 * 1024;
    }
    EXPECT_EQ(allowed, (400 - 230 - 96) * kMiB);
    EXPECT_LE(process.readings, 80); // one reading a MiB, not one a chunk
    EXPECT_FALSE(guard.Allows(64 * 1024));

    const int readings = process.readings;
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(guard.Allows(64 * 1024)); // refused lines: not a reading each
    EXPECT_EQ(process.readings, readings);
}

TEST(GrowthGuard, readsAgainAfterARefusalAndAllowsWhatCameBack)
{
    FakeProcess process;
    process.mapped = 350 * kMiB;
    GrowthGuard guard([&process] { return process.Read(); }, 96 * kMiB, kMiB, 0);
    EXPECT_FALSE(guard.Allows(64 * 1024));
    process.mapped -= 100 * kMiB; // the view was cleared
    EXPECT_TRUE(guard.Allows(64 * 1024));
}

// A cleared view's memory stays in the heap for the next lines: the mapped size does not fall.
TEST(GrowthGuard, allowsWhatWasReleasedAgainThoughTheReadingsDoNotShowIt)
{
    FakeProcess process;
    GrowthGuard guard([&process] { return process.Read(); }, 96 * kMiB, kMiB);
    while (guard.Allows(kMiB))
        process.mapped += kMiB;
    guard.Released(10 * kMiB);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(guard.Allows(kMiB)) << i;
    EXPECT_FALSE(guard.Allows(kMiB));
}

TEST(GrowthGuard, allowsEverythingWhereNothingBoundsIt)
{
    GrowthGuard guard([] { return MemoryReadings{}; });
    EXPECT_TRUE(guard.Allows(qint64(1) << 40));
}

TEST(MemoryReadings, ofThisProcessAreThere)
{
    const MemoryReadings r = ReadMemoryReadings();
    EXPECT_GT(r.mapped, 0);
    EXPECT_GT(r.resident, 0);
    ASSERT_TRUE(r.available);
    EXPECT_GT(*r.available, 0);
}

} // namespace
