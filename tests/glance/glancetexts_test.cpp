// The panel's texts from hand-built snapshots: each row as shown, staleness after 3 s, the
// bars' description, and the link warning's clauses.

#include "glance/glancetexts.h"

#include <gtest/gtest.h>

using namespace kx4::glance;
using kx4::nmea::Dimension;
using kx4::nmea::FixKind;
using kx4::nmea::SatelliteBar;
using kx4::nmea::System;
using kx4::nmea::UsedSource;

namespace {

// Fixed host time in ms; every time in the snapshots is set relative to it, so durations and
// staleness come out exact.
constexpr qint64 kNow = 500'000;

// Returns a row's value as std::string so EXPECT_EQ prints readable text on failure; a row's stale
// flag is read separately through t[row].
std::string text(const GlanceTexts &texts, Row row)
{
    return texts[row].value.toStdString();
}

// A receiver with a 3D GPS fix near Bend, Oregon, heard 1 s ago.
GlanceSnapshot fixed()
{
    GlanceSnapshot s;
    // A snapshot taken before any Start has counting false; the default-snapshot test below
    // expects "—" and "not connected" then.
    s.counting = true;
    s.nowMs = kNow;
    s.lastBatchMs = kNow - 200;
    kx4::nmea::EpochView &e = s.epoch;
    e.any = true;
    e.date = "2017-01-10";
    e.time = "00:09:41";
    e.kind = FixKind::Gps;
    e.dimension = Dimension::ThreeD;
    e.latDeg = 44.068898;
    e.lonDeg = -121.314271;
    e.altMslM = 1144.9;
    e.speedKn = 0.03;
    e.courseDeg = 54.7;
    e.usedSource = UsedSource::Gsa;
    e.used = 14;
    e.inView = 25;
    // Each pair is used/in view for one system, printed after the totals as "GPS 8/16", one line
    // per system.
    e.perSystem[std::size_t(System::Gps)] = {8, 16};
    e.perSystem[std::size_t(System::Glonass)] = {6, 9};
    e.pdop = 1.71;
    e.hdop = 1.01;
    e.vdop = 1.38;
    e.lastHostMs = kNow - 1000;
    // The fix changed 252 s before kNow, so the FixFor row reads "4 min 12 s".
    e.fixChangedHostMs = kNow - (4 * 60 + 12) * 1000;
    // Bars are given out of order, one with no signal; the expected text sorts them by system,
    // then number, and shows the missing signal as "—".
    e.bars = {{System::Glonass, 7, std::nullopt, false, kNow - 1000},
              {System::Gps, 12, 38, true, kNow - 1000},
              {System::Gps, 5, 21, false, kNow - 1000}};
    s.sentences.good = 1007;
    // A missing checksum is shown as "1 no checksum"; the bad and malformed counts stay at their
    // zero defaults.
    s.sentences.missing = 1;
    s.notNmea = 1;
    s.rates = {{"GNGGA", 1.0}, {"GNGSA", 2.0}};
    // Baud, bits per byte and the pseudo-terminal flag; the 82.4 % use below is expected rounded
    // to "82 %".
    s.link.framing = {9600, 10, false};
    s.link.usePercent = 82.4;
    s.link.longestQuietS = 0.4;
    return s;
}

TEST(GlanceTexts, EveryRowOfAReceiverWithAFix)
{
    const GlanceTexts t = TextsOf(fixed());
    EXPECT_EQ(text(t, Row::Utc), "2017-01-10 00:09:41 UTC");
    EXPECT_EQ(text(t, Row::Fix), "3D · GPS");
    EXPECT_EQ(text(t, Row::FixFor), "4 min 12 s");
    EXPECT_EQ(text(t, Row::Position), "44.068898° N 121.314271° W");
    EXPECT_EQ(text(t, Row::Altitude), "1144.9 m MSL");
    EXPECT_EQ(text(t, Row::SpeedCourse), "0.03 kn · 54.7°");
    EXPECT_EQ(text(t, Row::Satellites), "used 14 / in view 25\nGPS 8/16\nGLONASS 6/9");
    EXPECT_EQ(text(t, Row::Dop), "P 1.71 · H 1.01 · V 1.38");
    EXPECT_EQ(text(t, Row::Sentences), "1007 good · 0 bad · 0 malformed · 1 no checksum · 1 not NMEA");
    EXPECT_EQ(text(t, Row::Types), "GNGGA 1.0/s · GNGSA 2.0/s");
    EXPECT_EQ(text(t, Row::Link), "9600 baud: 82 % used · longest quiet 0.4 s · 0 gaps > 3 s");
    EXPECT_EQ(t.bars.toStdString(), "G05 21; G12 38 used; R07 —") << "by system, then number";
    EXPECT_TRUE(t.warning.isEmpty());
    for (const RowText &row : t.rows)
        EXPECT_FALSE(row.stale) << row.value.toStdString();
}

TEST(GlanceTexts, TheFixRowSaysWhatTheReceiverSays)
{
    struct Case {
        FixKind kind;
        Dimension dimension;
        bool invalid;
        const char *shown;
    } cases[] = {
        {FixKind::Dgps, Dimension::TwoD, false, "2D · DGPS"},
        {FixKind::None, Dimension::ThreeD, false, "No fix"},
        {FixKind::None, Dimension::Unknown, true, "No fix (receiver: invalid)"},
        {FixKind::DeadReckoning, Dimension::Unknown, false, "— · DR"},
        {FixKind::RtkFloat, Dimension::ThreeD, false, "3D · RTK float"},
    };
    // Each case starts from the full fix snapshot, so only the fix fields differ from the first
    // test.
    for (const Case &c : cases) {
        GlanceSnapshot s = fixed();
        s.epoch.kind = c.kind;
        s.epoch.dimension = c.dimension;
        // A receiver's invalid flag only changes the text when the fix kind is None; with a
        // dimension but no fix, the dimension is dropped.
        s.epoch.receiverInvalid = c.invalid;
        EXPECT_EQ(text(TextsOf(s), Row::Fix), c.shown);
    }
}

TEST(GlanceTexts, UnknownFiguresAreDashesNeverZeros)
{
    GlanceSnapshot s = fixed();
    s.epoch.date.reset();
    s.epoch.usedSource = UsedSource::None;
    s.epoch.used.reset();
    // Clearing perSystem removes the per-system lines, leaving only the totals in the Satellites
    // row.
    s.epoch.perSystem = {};
    s.epoch.pdop.reset();
    s.epoch.vdop.reset();
    s.epoch.altMslM.reset();
    s.epoch.speedKn.reset();
    // Without the time of the last fix change, FixFor reads "since connect" instead of a duration.
    s.epoch.fixChangedHostMs.reset();
    const GlanceTexts t = TextsOf(s);
    EXPECT_EQ(text(t, Row::Utc), "— 00:09:41 UTC");
    EXPECT_EQ(text(t, Row::Satellites), "used — / in view 25");
    EXPECT_EQ(text(t, Row::Dop), "P — · H 1.01 · V —");
    EXPECT_EQ(text(t, Row::Altitude), "—");
    EXPECT_EQ(text(t, Row::SpeedCourse), "— · 54.7°");
    EXPECT_EQ(text(t, Row::FixFor), "since connect");
}

TEST(GlanceTexts, AnInvalidPositionIsGreyedAndSaysSo)
{
    GlanceSnapshot s = fixed();
    s.epoch.kind = FixKind::None;
    s.epoch.receiverInvalid = true;
    const GlanceTexts t = TextsOf(s);
    EXPECT_EQ(text(t, Row::Position), "44.068898° N 121.314271° W (receiver: invalid)");
    // Only the position is greyed by the invalid flag; altitude from the same epoch stays fresh.
    EXPECT_TRUE(t[Row::Position].stale);
    EXPECT_FALSE(t[Row::Altitude].stale);
}

TEST(GlanceTexts, FiguresOlderThanThreeSecondsAreStale)
{
    GlanceSnapshot s = fixed();
    // Exactly 3000 ms old is still fresh; 3001 ms is the first stale value.
    s.nowMs = s.epoch.lastHostMs + 3000;
    EXPECT_FALSE(TextsOf(s)[Row::Utc].stale);
    s.nowMs = s.epoch.lastHostMs + 3001;
    // The last batch is made 3001 ms old as well, so every row but Link is expected stale.
    s.lastBatchMs = s.nowMs - 3001;
    const GlanceTexts t = TextsOf(s);
    for (Row row : {Row::Utc, Row::Fix, Row::FixFor, Row::Position, Row::Altitude, Row::SpeedCourse, Row::Satellites,
                    Row::Dop, Row::Sentences, Row::Types})
        EXPECT_TRUE(t[row].stale) << RowName(row).toStdString();
    EXPECT_FALSE(t[Row::Link].stale) << "the link row is always of now";
    // FixFor keeps counting from nowMs: 252 s + 2001 ms floors to 4 min 14 s.
    EXPECT_EQ(text(t, Row::FixFor), "4 min 14 s");
}

TEST(GlanceTexts, TheLinkRowAndItsWarning)
{
    struct Case {
        const char *what;
        // Changes the fixed snapshot for the case; an empty expected warning means none is shown.
        std::function<void(GlanceSnapshot &)> set;
        const char *link;
        const char *warning;
    } cases[] = {
        {"gap under way", [](GlanceSnapshot &s) { s.link.gaps = 1; s.link.noDataForS = 7; },
         "9600 baud: 82 % used · longest quiet 0.4 s · 1 gap > 3 s · no data for 7 s", ""},
        {"unobserved, pseudo-terminal",
         [](GlanceSnapshot &s) { s.unobservedBytes = 4096; s.link.framing.pseudoTerminal = true; },
         "9600 baud: 82 % used · longest quiet 0.4 s · 0 gaps > 3 s · 4096 bytes unobserved (pseudo-terminal)", ""},
        {"never pauses", [](GlanceSnapshot &s) { s.link.usePercent = 99.2; s.link.neverPauses = true; s.link.longestQuietS = 0; },
         "9600 baud: 99 % used · longest quiet 0.0 s · 0 gaps > 3 s",
         "Serial line full: 9600 baud is 99 % used and the receiver never pauses. Raise the receiver's baud rate or "
         "turn off sentences you don't need."},
        {"both", [](GlanceSnapshot &s) { s.link.usePercent = 99; s.link.neverPauses = true; s.link.txbufWarning = true; s.link.txbufCount = 12; },
         "9600 baud: 99 % used · longest quiet 0.4 s · 0 gaps > 3 s",
         "Serial line full: 9600 baud is 99 % used and the receiver never pauses; it reported \"txbuf alloc\" 12 "
         "times. Raise the receiver's baud rate or turn off sentences you don't need."},
        {"txbuf alone", [](GlanceSnapshot &s) { s.link.txbufWarning = true; s.link.txbufCount = 1; },
         "9600 baud: 82 % used · longest quiet 0.4 s · 0 gaps > 3 s",
         "Serial line full: 9600 baud is 82 % used; it reported \"txbuf alloc\" 1 time. Raise the receiver's baud "
         "rate or turn off sentences you don't need."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GlanceSnapshot s = fixed();
        // Only the fields each case sets differ from the fixed snapshot, so the rest of the link
        // text stays as in the first test.
        c.set(s);
        const GlanceTexts t = TextsOf(s);
        EXPECT_EQ(text(t, Row::Link), c.link);
        EXPECT_EQ(t.warning.toStdString(), c.warning);
    }
}

TEST(GlanceTexts, PastFortyBarsTheNeverHeardAreLeftOut)
{
    // 38 GPS bars with a signal plus 5 BeiDou bars never heard make 43, three past the limit of
    // forty.
    GlanceSnapshot s = fixed();
    s.epoch.bars.clear();
    for (int n = 1; n <= 38; ++n)
        s.epoch.bars.push_back({System::Gps, n, 30, n <= 10, kNow});
    for (int n = 1; n <= 5; ++n)
        s.epoch.bars.push_back({System::BeiDou, n, std::nullopt, false, kNow});
    const QString bars = TextsOf(s).bars;
    // The first ten GPS bars are marked used, so the text opens with "used" entries.
    EXPECT_TRUE(bars.startsWith(QStringLiteral("G01 30 used; G02 30 used;")));
    // Past forty, all five BeiDou bars without a signal collapse into one "+5 not tracked" clause,
    // while every GPS bar is still listed.
    EXPECT_TRUE(bars.endsWith(QStringLiteral("G38 30; +5 not tracked"))) << bars.toStdString();
    // Keeping 40 bars (38 GPS and 2 BeiDou) is exactly the limit, so even the never-heard ones are
    // drawn as "—".
    s.epoch.bars.resize(40);
    EXPECT_TRUE(TextsOf(s).bars.endsWith(QStringLiteral("C01 —; C02 —"))) << "forty are all drawn";
}

TEST(GlanceTexts, BeforeAnyConnectNothingIsClaimed)
{
    // A default snapshot has counting false and no epoch, so no row shows a figure.
    const GlanceTexts t = TextsOf(GlanceSnapshot{});
    EXPECT_EQ(text(t, Row::Utc), "—");
    EXPECT_EQ(text(t, Row::Sentences), "—");
    EXPECT_EQ(text(t, Row::Link), "not connected");
    EXPECT_TRUE(t.bars.isEmpty());
}

} // namespace
