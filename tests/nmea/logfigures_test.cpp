// The whole-file figures of two developers' logs, as worked out by hand from their sentences.

#include "logfiles.h"
#include "summarydescription.h"

#include "nmea/sentenceroom.h"

#include <gtest/gtest.h>

namespace kx4::nmea::test {
namespace {

// Feeds a whole developer log to a SentenceRoom in one call and returns the Summary from Figures,
// labelled "log". Each test compares that summary with counts worked out by hand. A test is
// skipped when ReadLog finds no log, and SCOPED_TRACE(Describe(s)) prints the whole summary beside
// any failure. The baud argument is what lets link use percentages exist; when it is nullopt they
// stay absent.
Summary FiguresOfLog(const std::string &log, std::optional<std::int64_t> baud)
{
    SentenceRoom room;
    room.Feed(log);
    return room.Figures("log", baud);
}

TEST(LogFigures, UbloxEight)
{
    const auto log = ReadLog("ublox-8.log");
    if (!log)
        GTEST_SKIP() << "no developers' logs here (KX4_NMEA_DIR)";
    const Summary s = FiguresOfLog(*log, 9600);
    SCOPED_TRACE(Describe(s));
    EXPECT_EQ(s.bytes, 59166);
    EXPECT_EQ(s.lines.total, 1019);
    EXPECT_EQ(s.lines.notNmea, 10);
    EXPECT_EQ(s.lines.noiseBeforeSentence, 1);
    EXPECT_EQ(s.lines.blank, 0);
    EXPECT_EQ(s.lines.unterminated, 0);
    // The counts tie together: 1019 lines are 1009 sentences plus 10 non-NMEA lines, and the 1009
    // sentences are 1008 good plus one counted as missing.
    EXPECT_EQ(s.sentences.total, 1009);
    EXPECT_EQ(s.sentences.good, 1008);
    EXPECT_EQ(s.sentences.missing, 1);
    EXPECT_EQ(s.sentences.bad + s.sentences.malformed, 0);

    // 72 epochs one second apart span 00:09:41 to 00:10:52, which is 71 s made of 71 steps of 1 s.
    EXPECT_EQ(s.utc.epochs, 72);
    EXPECT_TRUE(s.utc.dated);
    EXPECT_EQ(s.utc.start, "2017-01-10T00:09:41.000Z");
    EXPECT_EQ(s.utc.end, "2017-01-10T00:10:52.000Z");
    EXPECT_EQ(s.utc.durationS, 71.0);
    EXPECT_EQ(s.utc.largestStepS, 1.0);
    EXPECT_EQ(s.utc.gaps + s.utc.stepsBack, 0);

    EXPECT_EQ(s.fix.percentWithFix, 100.0);
    EXPECT_EQ(s.fix.byKind[1], 72) << "gps";
    EXPECT_EQ(s.fix.byDimension[2], 72) << "3d";
    EXPECT_EQ(s.fix.firstFixS, 0.0);
    EXPECT_EQ(s.fix.longestWithoutFixS, 0.0);
    EXPECT_EQ(s.fix.changes, 0);

    const SatelliteFigures &sat = s.satellites;
    EXPECT_EQ(sat.usedSource[0], 72) << "gsa";
    EXPECT_EQ(sat.usedMax, 14);
    EXPECT_NEAR(*sat.usedMean, 13.0, 0.05);
    EXPECT_EQ(sat.inViewMax, 25);
    EXPECT_EQ(sat.inViewMean, 25.0);
    EXPECT_EQ(sat.filledMax, 14);
    EXPECT_EQ(sat.ggaCapped, 59);
    EXPECT_EQ(sat.perSystem[0].usedMax, 9);
    EXPECT_EQ(sat.perSystem[0].inViewMax, 13);
    EXPECT_EQ(sat.perSystem[1].usedMax, 6);
    EXPECT_EQ(sat.perSystem[1].inViewMax, 9);
    EXPECT_EQ(sat.perSystem[6].usedMax, 0);
    EXPECT_EQ(sat.perSystem[6].inViewMax, 3);
    EXPECT_TRUE(sat.gsaSystemIds.empty());
    EXPECT_TRUE(sat.gsvSignals.empty());

    ASSERT_TRUE(s.dop.pdop && s.dop.hdop && s.dop.vdop);
    EXPECT_EQ(s.dop.pdop->min, 1.67);
    EXPECT_EQ(s.dop.pdop->max, 1.90);
    EXPECT_NEAR(s.dop.pdop->mean, 1.74, 0.005);
    EXPECT_EQ(s.dop.hdop->min, 0.98);
    EXPECT_EQ(s.dop.hdop->max, 1.09);
    EXPECT_NEAR(s.dop.hdop->mean, 1.01, 0.005);
    EXPECT_EQ(s.dop.vdop->min, 1.35);
    EXPECT_EQ(s.dop.vdop->max, 1.57);
    EXPECT_NEAR(s.dop.vdop->mean, 1.42, 0.005);

    ASSERT_TRUE(s.lastFix);
    EXPECT_EQ(s.lastFix->utc, "2017-01-10T00:10:52.000Z");
    EXPECT_EQ(s.lastFix->kind, FixKind::Gps);
    EXPECT_EQ(s.lastFix->dimension, Dimension::ThreeD);
    EXPECT_DOUBLE_EQ(*s.lastFix->latDeg, 44.0 + 4.14081 / 60.0);
    EXPECT_DOUBLE_EQ(*s.lastFix->lonDeg, -(121.0 + 18.85894 / 60.0));
    EXPECT_EQ(s.lastFix->altMslM, 1112.8);
    EXPECT_NEAR(*s.lastFix->speedKn, 0.0, 0.05);
    EXPECT_EQ(s.lastFix->used, 13);
    EXPECT_EQ(s.lastFix->hdop, 0.98);

    EXPECT_EQ(s.link.bytesPerSMax, 963);
    EXPECT_NEAR(*s.link.bytesPerSMean, 817.1, 0.05);
    // The expected percentages equal bytes per second over 960 at 9600 baud: 963/960 = 100.3% and
    // 817.1/960 = 85.1%.
    EXPECT_NEAR(*s.link.usePercentMax, 100.3, 0.05);
    EXPECT_NEAR(*s.link.usePercentMean, 85.1, 0.05);
    EXPECT_EQ(s.link.txbufAlloc, 0);

    // Per epoch the log has one each of GGA, GLL, RMC, VTG and ZDA, two GNGSA, four GPGSV and
    // three GLGSV. These counts sum to 1008, the number of good sentences.
    const std::map<std::string, std::int64_t> types = {
        {"GLGSV", 216}, {"GNGGA", 72}, {"GNGLL", 72}, {"GNGSA", 144},
        {"GNRMC", 72},  {"GNVTG", 72}, {"GNZDA", 72}, {"GPGSV", 288}};
    std::map<std::string, std::int64_t> counted;
    // Only the counts are copied out so the whole map can be compared at once; a missing or extra
    // address also fails.
    for (const auto &[address, type] : s.types)
        counted[address] = type.count;
    EXPECT_EQ(counted, types);
    EXPECT_EQ(s.types.at("GNGSA").perEpoch, 2.0);
}

TEST(LogFigures, MtkDefaultDateBeforeItsFix)
{
    const auto log = ReadLog("mtk-3301.log");
    if (!log)
        GTEST_SKIP() << "no developers' logs here (KX4_NMEA_DIR)";
    const Summary s = FiguresOfLog(*log, std::nullopt);
    SCOPED_TRACE(Describe(s));
    // A relative tolerance of one part in 10^9 absorbs rounding in these large second counts.
    EXPECT_NEAR(*s.utc.durationS, 903514492.995, 1e-9 * 903514492.995);
    EXPECT_EQ(s.utc.start, "1980-01-05T23:59:46.005Z");
    EXPECT_EQ(s.utc.gaps, 2);
    // The largest step is the jump from the 1980 date to the 2008 one: 902966400 s is exactly
    // 10451 days, plus 0.999 s.
    EXPECT_NEAR(*s.utc.largestStepS, 902966400.999, 1e-9 * 902966400.999);
    EXPECT_EQ(s.utc.firstDate, "1980-01-05");
    EXPECT_EQ(s.utc.lastDate, "2008-08-23");
    // No baud was passed, so no use percentage can be formed.
    EXPECT_FALSE(s.link.usePercentMax) << "no baud given";
}

} // namespace
} // namespace kx4::nmea::test
