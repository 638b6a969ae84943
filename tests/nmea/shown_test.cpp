// The epoch the live panel shows: the last closed one, or the open one once its burst is over;
// GSV groups left out after 10 s of host time; the host time of the last fix change.

#include "sentencetext.h"

#include <gtest/gtest.h>

namespace kx4::nmea::test {
namespace {

// Builds a good GGA at a fixed position with 03 satellites used. The quality field decides the
// fix: "0" gives no fix and "1" gives the GPS fix that HostTimeOfTheLastFixChange expects.
std::string Gga(const std::string &time, const std::string &quality)
{
    return Good("GPGGA," + time + ",4807.038,N,01131.000,E," + quality +
                ",03,0.9,545.4,M,46.9,M,,");
}

// Its three used IDs give the used count of 3 in TheOpenEpochOnceItsBurstIsOver, and they mark GPS
// 05 and 07 as used in the per-system counts.
const std::string kGsa = Good("GNGSA,A,3,05,07,70,,,,,,,,,,1.5,0.9,1.2");
// GPS 05 and 07, GLONASS 6, SBAS 131 (ID 44); 07 not tracked.
const std::string kGsv = Good("GPGSV,1,1,03,44,10,100,31,07,20,200,,05,30,300,40") +
                         Good("GLGSV,1,1,01,70,40,050,25");

class Shown : public ::testing::Test {
protected:
    SentenceRoom room;
};

TEST_F(Shown, NothingBeforeTheFirstEpochEnds)
{
    EXPECT_FALSE(room.Shown(0).any);
    // Both sentences carry host time 1000, so the burst's last good sentence is at 1000 and the
    // epoch shows from 1300 on.
    room.Feed(Gga("120000", "1") + kGsa, 1000);
    EXPECT_FALSE(room.Shown(1299).any) << "the burst may not be over";
    EXPECT_TRUE(room.Shown(1300).any) << "300 ms after its last good sentence";
}

TEST_F(Shown, TheOpenEpochOnceItsBurstIsOver)
{
    room.Feed(Gga("120000", "1"), 1000);
    room.Feed(Gga("120001", "1"), 2000);
    // The GSA at 2100 joins the open epoch and moves its burst end to 2100. The epoch therefore
    // first shows at 2400, not at 2300.
    room.Feed(kGsa, 2100);
    EXPECT_EQ(room.Shown(2399).time, "12:00:00") << "the last closed one while the burst runs";
    const EpochView open = room.Shown(2400);
    EXPECT_EQ(open.time, "12:00:01");
    EXPECT_EQ(open.lastHostMs, 2100);
    EXPECT_EQ(open.used, 3);
    EXPECT_EQ(room.Figures("test", std::nullopt).utc.epochs, 2) << "asking changes nothing";
    // This GGA closes 12:00:01 and opens a new epoch whose burst has only just begun, so the panel
    // falls back to the closed one.
    room.Feed(Gga("120002", "1"), 3000);
    EXPECT_EQ(room.Shown(3000).time, "12:00:01");
}

TEST_F(Shown, BarsBySystemThenNumberFilledWhenUsedAndHeard)
{
    room.Feed(Gga("120000", "1") + kGsa + kGsv, 1000);
    const EpochView view = room.Shown(2000);
    ASSERT_EQ(view.bars.size(), 4u);
    // Bars are ordered by system, then by number, so SBAS comes after GLONASS even though its GSV
    // came first. A bar is used only when its satellite is both in the GSA and has an SNR, which
    // leaves GPS 07 and SBAS 131 unfilled.
    const std::vector<std::tuple<System, std::int64_t, std::optional<std::int64_t>, bool>> bars = {
        {System::Gps, 5, 40, true},
        {System::Gps, 7, std::nullopt, false},
        {System::Glonass, 6, 25, true},
        {System::Sbas, 131, 31, false}};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto &[system, number, snr, used] = bars[i];
        EXPECT_EQ(view.bars[i].system, system) << i;
        EXPECT_EQ(view.bars[i].number, number) << i;
        EXPECT_EQ(view.bars[i].snr, snr) << i;
        EXPECT_EQ(view.bars[i].used, used) << i;
        EXPECT_EQ(view.bars[i].groupHostMs, 1000) << i;
    }
    EXPECT_EQ(view.inView, 4);
    EXPECT_EQ(view.perSystem[0].inView, 2);
    // Unlike a bar's used flag, the per-system used count rests on GSA membership alone, so GPS 07
    // counts even though it has no SNR.
    EXPECT_EQ(view.perSystem[0].used, 2);
    EXPECT_EQ(view.perSystem[6].inView, 1);
    EXPECT_EQ(view.perSystem[6].used, 0);
    EXPECT_EQ(view.perSystem[2].inView, 0) << "known: the in-view set is";
}

TEST_F(Shown, GroupsLeftOutAfterTenSecondsOfHostTime)
{
    room.Feed(Gga("120000", "1") + kGsv, 1000);
    room.Feed(Gga("120001", "1"), 2000);
    room.Feed(Gga("120002", "1"), 3000);
    // 11000 is exactly 10000 ms after the group's host time and still keeps the group. 11001 is
    // one past and drops it, so the limit is inclusive.
    EXPECT_EQ(room.Shown(11000).inView, 4) << "10 s old";
    const EpochView late = room.Shown(11001);
    EXPECT_FALSE(late.inView);
    EXPECT_TRUE(late.bars.empty());
    EXPECT_EQ(room.Figures("test", std::nullopt).satellites.inViewMax, 4)
        << "the summary keeps groups on the time line";
}

TEST_F(Shown, HostTimeOfTheLastFixChange)
{
    room.Feed(Gga("120000", "0"), 1000);
    room.Feed(Gga("120001", "0"), 2000);
    EXPECT_FALSE(room.Shown(2500).fixChangedHostMs);
    // The change is the first GGA with quality 1. The next GGA keeps the same fix and leaves the
    // time at 3000.
    room.Feed(Gga("120002", "1"), 3000);
    room.Feed(Gga("120003", "1"), 4000);
    const EpochView view = room.Shown(4500);
    EXPECT_EQ(view.fixChangedHostMs, 3000);
    EXPECT_EQ(view.kind, FixKind::Gps);
}

TEST_F(Shown, ReceiverInvalidAndTheDate)
{
    // Status V marks the receiver invalid, and the ddmmyy field becomes a year-month-day date. The
    // latitude 4807.038 N reads as 48 + 7.038 / 60 = 48.1173 degrees.
    room.Feed(Good("GPRMC,235959,V,4807.038,N,01131.000,E,,,311226,,,N"), 1000);
    EpochView view = room.Shown(1500);
    EXPECT_TRUE(view.receiverInvalid);
    EXPECT_EQ(view.kind, FixKind::None);
    EXPECT_EQ(view.date, "2026-12-31");
    EXPECT_NEAR(*view.latDeg, 48.1173, 1e-9) << "the panel greys it, but has it";

    SentenceRoom undated;
    // A GGA has neither a date nor a status field, so this view has no date and is not marked
    // invalid.
    undated.Feed(Gga("120000", "1"), 1000);
    view = undated.Shown(1500);
    EXPECT_FALSE(view.date);
    EXPECT_FALSE(view.receiverInvalid);
    EXPECT_EQ(view.dimension, Dimension::Unknown);
}

} // namespace
} // namespace kx4::nmea::test
