// The summary for people: each figure group on its line as an operator reads it, unknown
// figures as a dash, and the epoch lines replaced by one reason when the file has no epoch.

#include "nmea/summarytext.h"
#include "summaryfixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace kx4::nmea {
namespace {

// Holds a function rather than a Summary, so the fixture functions can be named directly in Values
// and each run builds its figures afresh.
struct TextCase {
    const char *legend;
    std::function<Summary()> figures;
    const char *text;
};

void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.legend;
}

class SummaryTextForms : public ::testing::TestWithParam<TextCase> {};

TEST_P(SummaryTextForms, printEveryFigureGroupOnItsLine)
{
    // The whole text is compared byte for byte, including the separators and dashes.
    EXPECT_EQ(SummaryText(GetParam().figures()), GetParam().text);
}

// Starts from the full day and overrides groups to hit singular words (1 byte, 1 line, 1 epoch, 1
// gap, 1 change), unknown figures, negative numbers and rounding.
Summary mixedDay()
{
    Summary s = testing::UbloxDay();
    s.file = "drive.log";
    s.bytes = 1;
    // Nonzero stamped and unterminated counts are added to the File line's parenthesis. When they
    // are zero they are left out, as the full day's line shows, while not NMEA, noise and blank
    // always appear.
    s.lines = {.total = 1, .blank = 0, .notNmea = 0, .noiseBeforeSentence = 0, .stamped = 1, .unterminated = 1};
    // Without a date the epoch times are times of day and are printed as given. An empty largest
    // step prints as a dash.
    s.utc = {.epochs = 1, .dated = false, .start = "23:59:59.500", .end = "23:59:59.500", .durationS = 0.0,
             .stepsBack = 1, .gaps = 1, .largestStepS = std::nullopt, .firstDate = std::nullopt,
             .lastDate = std::nullopt};
    s.fix.percentWithFix = 50.0;
    // Cleared first so that only the three kinds set here count. The text lists the nonzero kinds
    // in enum order: "No fix 2, RTK float 1, unknown 1".
    s.fix.byKind = {};
    s.fix.byKind[static_cast<std::size_t>(FixKind::None)] = 2;
    s.fix.byKind[static_cast<std::size_t>(FixKind::RtkFloat)] = 1;
    s.fix.byKind[static_cast<std::size_t>(FixKind::Unknown)] = 1;
    s.fix.byDimension = {};
    s.fix.byDimension[static_cast<std::size_t>(Dimension::None)] = 1;
    s.fix.byDimension[static_cast<std::size_t>(Dimension::TwoD)] = 3;
    s.fix.firstFixS = std::nullopt;
    s.fix.changes = 1;
    // Reset so that every satellite maximum and mean is unknown. BeiDou, with only an in-view
    // figure, shows as "—/4", and other, with only a used figure, as "2/—"; systems with neither
    // are left out.
    s.satellites = {};
    s.satellites.usedSource[static_cast<std::size_t>(UsedSource::Gga)] = 3;
    s.satellites.usedSource[static_cast<std::size_t>(UsedSource::None)] = 1;
    s.satellites.ggaCapped = 1;
    s.satellites.perSystem[static_cast<std::size_t>(System::BeiDou)].inViewMax = 4;
    s.satellites.perSystem[static_cast<std::size_t>(System::Other)].usedMax = 2;
    // 1.015 rounds up as it reads, though the double nearest to it lies just below.
    s.dop = {.pdop = std::nullopt, .hdop = Range{0.005, 1.004999, 1.015}, .vdop = std::nullopt};
    // Latitude -0.0000001 prints as 0.000000 with no sign, longitude 179.9999996 rounds to
    // 180.000000, and the altitude prints as −29.6 with the typographic minus. The empty speed
    // prints as a dash and the course as 54.7°.
    s.lastFix = LastFix{.utc = "23:59:59.500", .kind = FixKind::RtkFloat, .dimension = Dimension::Unknown,
                        .latDeg = -0.0000001, .lonDeg = 179.9999996, .altMslM = -29.55, .speedKn = std::nullopt,
                        .courseDeg = 54.66, .used = std::nullopt, .hdop = std::nullopt};
    // The baud is known but the rates are not, which gives "(— % of 4800 baud)" and "(— %)".
    s.link = {.txbufAlloc = 12, .bytesPerSMax = std::nullopt, .bytesPerSMean = std::nullopt, .baud = 4800,
              .usePercentMax = std::nullopt, .usePercentMean = std::nullopt};
    s.types = {{"GPGGA", {1, 1.0}}, {"GPGSA", {2, 2.0}}};
    return s;
}

Summary withoutFixOrTypes()
{
    // Builds on mixedDay, so only the Last fix, Link and Types lines change.
    Summary s = mixedDay();
    s.lastFix.reset();
    s.types.clear();
    // Without a baud the link line drops its percentages. The max of 80 prints as a whole number
    // and the mean of 79.96 as 80.0.
    s.link.baud.reset();
    s.link.bytesPerSMax = 80;
    s.link.bytesPerSMean = 79.96;
    return s;
}

// Worked figures of the full day: the means 12.97 and 24.99 print as 13.0 and 25.0. Latitude and
// longitude keep six places (44.069014), the speed of 0.021 kn prints as 0.0, and an empty course
// is left out of the line entirely. The use of 100.3125 % prints as 100.3, and only the first type
// rate says "/epoch", to two places.
INSTANTIATE_TEST_SUITE_P(Figures, SummaryTextForms, ::testing::Values(
    TextCase{"a day of a u-blox 8 at 9600 baud", testing::UbloxDay,
R"(File        shared/data/nmea/ublox-8.log · 59166 bytes · 1019 lines (10 not NMEA, 1 with noise before a sentence, 0 blank)
Sentences   1009: 1008 good · 0 bad · 0 malformed · 1 no checksum · 0 lower-case hex · 0 over 82 bytes · 0 AIS · 0 proprietary
UTC         2017-01-10T00:09:41.000Z → 2017-01-10T00:10:52.000Z · 71.0 s · 72 epochs · 0 gaps > 3 s · 0 steps back · largest step 1.0 s
Fix         100.0 % of epochs (GPS 72) · 3D 72 · first fix after 0.0 s · longest without 0.0 s · 0 changes
Satellites  used max 14, mean 13.0 (GSA 72) · in view max 25, mean 25.0 · filled max 14 · GGA capped at 12 in 59 epochs
            GPS 9/13 · GLONASS 6/9 · SBAS 0/3
DOP         PDOP 1.67–1.90 (mean 1.74) · HDOP 0.98–1.09 (1.01) · VDOP 1.35–1.57 (1.42)
Last fix    2017-01-10T00:10:52.000Z GPS 3D · 44.069014 −121.314316 · 1112.8 m MSL · 0.0 kn · used 13 · HDOP 0.98
Link        max 963 B/s (100.3 % of 9600 baud) · mean 817.1 B/s (85.1 %) · txbuf alloc 0
Types       GLGSV 216 (3.00/epoch) · GNGGA 72 (1.00) · GNGLL 72 (1.00) · GNGSA 144 (2.00) · GNRMC 72 (1.00) · GNVTG 72 (1.00) · GNZDA 72 (1.00) · GPGSV 288 (4.00)
)"},
    TextCase{"no epoch: the epoch lines give the reason, types have no rate", testing::NoEpoch,
R"(File        empty-sky.log · 1024 bytes · 12 lines (4 not NMEA, 0 with noise before a sentence, 2 blank, 1 unterminated)
Sentences   6: 3 good · 1 bad · 1 malformed · 1 no checksum · 1 lower-case hex · 0 over 82 bytes · 1 AIS · 1 proprietary
UTC         — (no epoch: no good RMC, GGA or GNS with a time)
Fix         — (no epoch: no good RMC, GGA or GNS with a time)
Satellites  — (no epoch: no good RMC, GGA or GNS with a time)
DOP         — (no epoch: no good RMC, GGA or GNS with a time)
Last fix    — (no epoch: no good RMC, GGA or GNS with a time)
Link        max — B/s · mean — B/s · txbuf alloc 2
Types       AIVDM 1 · GPRMC 1 · PGRME 1
)"},
    TextCase{"unknown figures as dashes, one of each, signs and rounding", mixedDay,
R"(File        drive.log · 1 byte · 1 line (0 not NMEA, 0 with noise before a sentence, 0 blank, 1 stamped, 1 unterminated)
Sentences   1009: 1008 good · 0 bad · 0 malformed · 1 no checksum · 0 lower-case hex · 0 over 82 bytes · 0 AIS · 0 proprietary
UTC         23:59:59.500 → 23:59:59.500 · 0.0 s · 1 epoch · 1 gap > 3 s · 1 step back · largest step —
Fix         50.0 % of epochs (No fix 2, RTK float 1, unknown 1) · no fix 1, 2D 3 · first fix after — · longest without 0.0 s · 1 change
Satellites  used max —, mean — (GGA 3, none 1) · in view max —, mean — · filled max — · GGA capped at 12 in 1 epoch
            BeiDou —/4 · other 2/—
DOP         PDOP — · HDOP 0.01–1.02 (mean 1.00) · VDOP —
Last fix    23:59:59.500 RTK float — · 0.000000 180.000000 · −29.6 m MSL · — kn · 54.7° · used — · HDOP —
Link        max — B/s (— % of 4800 baud) · mean — B/s (— %) · txbuf alloc 12
Types       GPGGA 1 (1.00/epoch) · GPGSA 2 (2.00)
)"},
    TextCase{"no fix at all, no types, no baud", withoutFixOrTypes,
R"(File        drive.log · 1 byte · 1 line (0 not NMEA, 0 with noise before a sentence, 0 blank, 1 stamped, 1 unterminated)
Sentences   1009: 1008 good · 0 bad · 0 malformed · 1 no checksum · 0 lower-case hex · 0 over 82 bytes · 0 AIS · 0 proprietary
UTC         23:59:59.500 → 23:59:59.500 · 0.0 s · 1 epoch · 1 gap > 3 s · 1 step back · largest step —
Fix         50.0 % of epochs (No fix 2, RTK float 1, unknown 1) · no fix 1, 2D 3 · first fix after — · longest without 0.0 s · 1 change
Satellites  used max —, mean — (GGA 3, none 1) · in view max —, mean — · filled max — · GGA capped at 12 in 1 epoch
            BeiDou —/4 · other 2/—
DOP         PDOP — · HDOP 0.01–1.02 (mean 1.00) · VDOP —
Last fix    —
Link        max 80 B/s · mean 80.0 B/s · txbuf alloc 12
Types       —
)"}));

// A name that is not UTF-8 is shown with replacement characters, so the text stays UTF-8.
TEST(SummaryText, showsANameThatIsNotUtf8WithReplacementCharacters)
{
    Summary s = testing::NoEpoch();
    s.file = "gps\xff\xfe.log";
    const std::string text = SummaryText(s);
    // Compares only up to the first separator. Each invalid byte is replaced on its own by the
    // three bytes of U+FFFD.
    EXPECT_EQ(text.substr(0, text.find(" · ")), "File        gps\xef\xbf\xbd\xef\xbf\xbd.log");
}

} // namespace
} // namespace kx4::nmea
