// The edge cases of the room's figures, one row each: the input bytes as a receiver would send
// them (checksums computed unless the row breaks them on purpose) and what the figures say.

#include "sentencetext.h"
#include "summarydescription.h"
#include "tests/support/legendname.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace kx4::nmea::test {
namespace {

using Check = std::function<void(const Summary &)>;

// One parameter row: legend names the test instance and is what gtest prints, input is fed whole,
// and check runs on the resulting figures.
struct EdgeCase {
    const char *legend;
    std::string input;
    Check check;
};

// gtest finds this PrintTo by argument-dependent lookup and prints the legend instead of the raw
// bytes of the row.
void PrintTo(const EdgeCase &c, std::ostream *out)
{
    *out << c.legend;
}

// A GGA with fixed position, altitude and geoid fields; only time, quality, used count, HDOP and
// talker vary, with a good checksum and line end from Good.
std::string Gga(const std::string &time, const std::string &quality = "1",
                const std::string &used = "08", const std::string &hdop = "0.9",
                const std::string &talker = "GP")
{
    return Good(talker + "GGA," + time + ",4807.038,N,01131.000,E," + quality + "," + used + "," +
                hdop + ",545.4,M,46.9,M,,");
}

// An RMC whose status and date can be set; the date may be empty to leave the epoch undated.
std::string Rmc(const std::string &time, const std::string &status = "A",
                const std::string &date = "230394")
{
    return Good("GPRMC," + time + "," + status + ",4807.038,N,01131.000,E,022.4,084.4," + date +
                ",003.1,W,A");
}

// A GSA listing ids (at most twelve), its mode 3, DOPs 1.5/0.9/1.2 and, when given, a system ID.
std::string Gsa(const std::string &talker, std::vector<std::string> ids,
                const std::string &systemId = "", const std::string &dops = "1.5,0.9,1.2")
{
    // Padding to twelve makes the unused slots empty fields; more than twelve ids are cut off. For
    // example {"05"} gives "05" and eleven empty slots.
    ids.resize(12);
    std::string body = talker + "GSA,A,3";
    for (const auto &id : ids)
        body += "," + id;
    body += "," + dops;
    // The system ID follows the three DOPs and is left out entirely when empty, as older GSA
    // sentences have no such field.
    if (!systemId.empty())
        body += "," + systemId;
    return Good(body);
}

// A body whose checksum holds a letter, its digits then written in lower case.
std::string LowerCaseHex()
{
    // Tries bodies ending in A to Z until the checksum contains a hex letter, so that lower-casing
    // it actually changes the text; returns an empty string if no letter does.
    for (char c = 'A'; c <= 'Z'; ++c) {
        const std::string body = std::string("GPTXT,01,01,02,") + c;
        std::string sum = Checksum(body);
        if (sum.find_first_of("ABCDEF") == std::string::npos)
            continue;
        for (char &digit : sum)
            digit = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
        return "$" + body + "*" + sum + "\r\n";
    }
    return {};
}

// The zeros added to the fraction keep the latitude at 48 degrees 7.038 minutes, 48 + 7.038/60 =
// 48.1173, while making the sentence longer.
const std::string kPadded91 = [] {
    // A GGA whose latitude carries as many fraction digits as make the sentence 91 bytes.
    std::string fraction = "038";
    std::string sentence;
    do {
        sentence = Checked("GPGGA,123519,4807." + fraction +
                           ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
        fraction += "0";
    } while (sentence.size() < 91);
    return sentence + "\r\n";
}();

class EdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeCases, Figures)
{
    const Summary figures = FiguresOf(GetParam().input);
    // On any failure the described figures are printed, so a failing row shows all its counts.
    SCOPED_TRACE(Describe(figures));
    // Every sentence falls into exactly one of good, bad, malformed or missing, for every row.
    EXPECT_EQ(figures.sentences.total, figures.sentences.good + figures.sentences.bad +
                                           figures.sentences.malformed + figures.sentences.missing);
    GetParam().check(figures);
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, EdgeCases,
    ::testing::Values(
        EdgeCase{"good and bad checksum", Gga("123519") + Bad("GPGGA,123520,,,,,0,00,,,,,,,"),
                 [](const Summary &s) {
                     EXPECT_EQ(s.sentences.good, 1);
                     EXPECT_EQ(s.sentences.bad, 1);
                     EXPECT_EQ(s.types.size(), 1u) << "a bad sentence has no type";
                 }},
        EdgeCase{"lower-case hex is good", LowerCaseHex(),
                 [](const Summary &s) {
                     EXPECT_EQ(s.sentences.good, 1);
                     EXPECT_EQ(s.sentences.lowercaseHex, 1);
                 }},
        EdgeCase{"checksum field not two hex digits",
                 "$GPTXT,01,01,02,x*4\r\n$GPTXT,01,01,02,x*4G\r\n$GPTXT,01,01,02,x*4A \r\n"
                 "$GPTXT,01,01,02,x*4A5\r\n",
                 [](const Summary &s) {
                     // A single digit, a non-hex G, a trailing space and three digits are all
                     // malformed rather than bad: none is compared as a checksum.
                     EXPECT_EQ(s.sentences.malformed, 4);
                     EXPECT_EQ(s.sentences.total, 4);
                 }},
        EdgeCase{"no checksum at the end of a line, and a cut start",
                 "$POLYN,1,2,3\r\n$GP" + Rmc("123519"),
                 [](const Summary &s) {
                     // The line without a star counts as missing a checksum, and the "$GP" cut off
                     // before the next dollar is malformed, not noise before a sentence.
                     EXPECT_EQ(s.sentences.missing, 1);
                     EXPECT_EQ(s.sentences.malformed, 1);
                     EXPECT_EQ(s.sentences.good, 1);
                     EXPECT_EQ(s.lines.noiseBeforeSentence, 0);
                 }},
        EdgeCase{"double star: the last one is the checksum",
                 Checked("GPGSA,A,3,04,05,,,,,,,,,,,1.8,1.0,1.5*1E") + "\r\n" +
                     "$GPGSA,A,3,04,05,,,,,,,,,,,1.8,1.0,1.5*1E*43\r\n",
                 [](const Summary &s) {
                     // Checked sums over the inner star, so the first line is good; on the second
                     // the last star is taken as the checksum and its mismatch makes it bad, not
                     // malformed.
                     EXPECT_EQ(s.sentences.good, 1);
                     EXPECT_EQ(s.sentences.bad, 1);
                     EXPECT_EQ(s.sentences.malformed, 0);
                 }},
        EdgeCase{"a good sentence after a star-checked one on the same line",
                 Checked("GPTXT,01,01,02,a") + Good("GPTXT,01,01,02,b"),
                 [](const Summary &s) {
                     // Both sentences count although they share one line.
                     EXPECT_EQ(s.sentences.good, 2);
                     EXPECT_EQ(s.lines.total, 1);
                 }},
        EdgeCase{"binary before a sentence, and a line of binary",
                 "\x80\xff\x01" + Checked("GNRMC,,V,,,,,,,,,,N") + "\r\n\x80\x81\x02\x00z\r\n",
                 [](const Summary &s) {
                     // The binary bytes before the dollar count once as noise before a sentence;
                     // the pure binary line is not NMEA and adds no sentence to the total.
                     EXPECT_EQ(s.lines.noiseBeforeSentence, 1);
                     EXPECT_EQ(s.sentences.good, 1);
                     EXPECT_EQ(s.lines.notNmea, 1);
                     EXPECT_EQ(s.sentences.total, 1);
                 }},
        EdgeCase{"NULs inside a sentence with a right checksum",
                 Good(std::string("GPTXT,01,01,02,\0\0x", 18)),
                 [](const Summary &s) { EXPECT_EQ(s.sentences.malformed, 1); }},
        EdgeCase{"CR CR LF, LF alone and an unterminated last line",
                 Checked("GPTXT,01,01,02,a") + "\r\r\n" + Checked("GPTXT,01,01,02,b") + "\n" +
                     Checked("GPTXT,01,01,02,c"),
                 [](const Summary &s) {
                     // CR CR LF and LF alone each end one line without adding a blank one; the
                     // final sentence has no end and still counts as good.
                     EXPECT_EQ(s.sentences.good, 3);
                     EXPECT_EQ(s.lines.total, 3);
                     EXPECT_EQ(s.lines.unterminated, 1);
                     EXPECT_EQ(s.lines.blank, 0);
                 }},
        EdgeCase{"blank lines, a CR elsewhere stays", "\r\n\n\r\r\n$GPTXT,01,01,02,a\rb*00\r\n",
                 [](const Summary &s) {
                     // CR LF, LF and CR CR LF at the start are three blank lines; the CR inside
                     // the sentence stays part of it and makes it malformed.
                     EXPECT_EQ(s.lines.blank, 3);
                     EXPECT_EQ(s.sentences.malformed, 1);
                 }},
        EdgeCase{"a good 91-byte sentence is used", kPadded91,
                 [](const Summary &s) {
                     EXPECT_EQ(s.sentences.good, 1);
                     // Being over the standard NMEA length of 82 characters is counted, yet the
                     // sentence still yields an epoch and a fix.
                     EXPECT_EQ(s.sentences.over82, 1);
                     EXPECT_EQ(s.utc.epochs, 1);
                     ASSERT_TRUE(s.lastFix);
                     EXPECT_NEAR(*s.lastFix->latDeg, 48.1173, 1e-9);
                 }},
        EdgeCase{"AIS is encapsulated, never navigation",
                 Good("AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0", '!') +
                     Good("GPTXT,01,01,02,x", '!'),
                 [](const Summary &s) {
                     // Both sentences start with '!', so both are encapsulated; even the TXT
                     // counts as good without making an epoch.
                     EXPECT_EQ(s.sentences.encapsulated, 2);
                     EXPECT_EQ(s.sentences.good, 2);
                     EXPECT_EQ(s.types.at("AIVDM").count, 1);
                     EXPECT_EQ(s.utc.epochs, 0);
                 }},
        EdgeCase{"proprietary", Good("PGRME,15.0,M,45.0,M,25.0,M") + Bad("PGRMZ,93,f,3"),
                 [](const Summary &s) {
                     // Only the good proprietary sentence is counted and typed; the bad one gets
                     // no type entry.
                     EXPECT_EQ(s.sentences.proprietary, 1);
                     EXPECT_EQ(s.types.at("PGRME").count, 1);
                     EXPECT_EQ(s.types.count("PGRMZ"), 0u);
                 }}),
    [](const auto &info) { return LegendName(info.param.legend); });

INSTANTIATE_TEST_SUITE_P(
    Satellites, EdgeCases,
    ::testing::Values(
        EdgeCase{"GN GSA without system ID: GPS and GLONASS by range",
                 Gga("000941") + Gsa("GN", {"23", "09", "16", "07", "26", "03", "27", "22"}) +
                     Gsa("GN", {"80", "70", "73", "79", "69", "71"}),
                 [](const Summary &s) {
                     // Without a system ID the ids are placed by range, GPS 1 to 32 and GLONASS 65
                     // to 96: 8 + 6 = 14 used, taken from GSA.
                     EXPECT_EQ(s.satellites.usedMax, 14);
                     EXPECT_EQ(s.satellites.perSystem[0].usedMax, 8);
                     EXPECT_EQ(s.satellites.perSystem[1].usedMax, 6);
                     EXPECT_EQ(s.satellites.usedSource[0], 1);
                 }},
        EdgeCase{"system IDs: BeiDou 208 is BDGSV 08, Galileo 33 is not SBAS",
                 Gga("000941") + Gsa("GN", {"05"}, "1") + Gsa("GN", {"70"}, "2") +
                     Gsa("GN", {"33"}, "3") + Gsa("GN", {"208"}, "4") +
                     Good("GPGSV,1,1,01,05,40,083,40") + Good("BDGSV,1,1,01,08,40,083,30") +
                     Good("GAGSV,1,1,01,33,40,083,35"),
                 [](const Summary &s) {
                     // Four GSAs, each naming one satellite under its own system ID, give four
                     // used; the three GSV satellites all have an SNR, so all three are filled.
                     EXPECT_EQ(s.satellites.usedMax, 4);
                     EXPECT_EQ(s.satellites.perSystem[2].usedMax, 1) << "Galileo";
                     EXPECT_EQ(s.satellites.perSystem[3].usedMax, 1) << "BeiDou";
                     EXPECT_EQ(s.satellites.perSystem[6].usedMax, 0) << "SBAS";
                     EXPECT_EQ(s.satellites.inViewMax, 3);
                     EXPECT_EQ(s.satellites.filledMax, 3);
                     EXPECT_EQ(s.satellites.gsaSystemIds, (std::vector<std::int64_t>{1, 2, 3, 4}));
                 }},
        EdgeCase{"the same ID under two systems is two satellites",
                 Gga("000941") + Gsa("GN", {"27"}, "1") + Gsa("GN", {"27"}, "4"),
                 [](const Summary &s) { EXPECT_EQ(s.satellites.usedMax, 2); }},
        EdgeCase{"a satellite in GPGSA and GNGSA counts once",
                 Gga("000941") + Gsa("GP", {"05", "07"}) + Gsa("GN", {"05"}),
                 [](const Summary &s) { EXPECT_EQ(s.satellites.usedMax, 2); }},
        EdgeCase{"GGA per talker, no GSA: the counts add up",
                 Gga("000941", "1", "08") + Gga("000941", "1", "02", "0.9", "GL"),
                 [](const Summary &s) {
                     // With no GSA, the GGA counts of each talker add: 8 + 2 = 10, taken from GGA.
                     EXPECT_EQ(s.satellites.usedMax, 10);
                     EXPECT_EQ(s.satellites.usedSource[2], 1);
                     EXPECT_FALSE(s.satellites.perSystem[0].usedMax) << "no per-system counts";
                 }},
        EdgeCase{"a GN GGA alone decides over the other talkers",
                 Gga("000941", "1", "08") + Gga("000941", "1", "11", "0.9", "GN") +
                     Gga("000941", "1", "02", "0.9", "GL"),
                 [](const Summary &s) { EXPECT_EQ(s.satellites.usedMax, 11); }},
        EdgeCase{"GGA capped at 12 under a GSA union of 20",
                 Gga("000941", "1", "12") +
                     Gsa("GP", {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11",
                                "12"}) +
                     Gsa("GL", {"65", "66", "67", "68", "69", "70", "71", "72"}),
                 [](const Summary &s) {
                     // The GGA reports 12 while the GSA union is 12 + 8 = 20; the union is used
                     // and the GGA is counted once as capped.
                     EXPECT_EQ(s.satellites.usedMax, 20);
                     EXPECT_EQ(s.satellites.ggaCapped, 1);
                 }},
        EdgeCase{"per-signal GSV groups of one talker are both kept",
                 Gga("000941") + Good("GLGSV,2,1,06,65,10,010,20,66,10,010,21,67,10,010,22,68,10,"
                                      "010,23,1") +
                     Good("GLGSV,2,2,06,69,10,010,24,70,10,010,25,1") +
                     Good("GLGSV,1,1,04,65,10,010,30,66,10,010,31,71,10,010,32,72,10,010,33,3"),
                 [](const Summary &s) {
                     // Signal 1 lists 65 to 70 and signal 3 lists 65, 66, 71 and 72; their union
                     // is 8 satellites, and each group is kept under its talker and signal.
                     EXPECT_EQ(s.satellites.inViewMax, 8);
                     EXPECT_EQ(s.satellites.perSystem[1].inViewMax, 8);
                     EXPECT_EQ(s.satellites.gsvSignals,
                               (std::vector<std::string>{"GL:1", "GL:3"}));
                 }},
        EdgeCase{"an empty GSV group is a known in-view of 0",
                 Gga("000941") + Good("GAGSV,1,1,00,7"),
                 [](const Summary &s) {
                     // A group announcing zero satellites is a real in-view count of 0, not an
                     // absent one.
                     EXPECT_EQ(s.satellites.inViewMax, 0);
                     EXPECT_EQ(s.satellites.perSystem[2].inViewMax, 0);
                     EXPECT_EQ(s.satellites.gsvSignals, (std::vector<std::string>{"GA:7"}));
                 }},
        EdgeCase{"GSV parts out of order are ignored",
                 Gga("000941") + Good("GPGSV,3,2,09,05,10,010,20") +
                     Good("GPGSV,3,1,09,06,10,010,20") + Good("GPGSV,3,3,09,07,10,010,20"),
                 [](const Summary &s) { EXPECT_FALSE(s.satellites.inViewMax); }},
        EdgeCase{"GSV parts numbered across signals make one group",
                 Gga("000941") + Good("GPGSV,4,1,13,01,1,1,11,02,1,1,12,03,1,1,13,04,1,1,14,1") +
                     Good("GPGSV,4,2,13,05,1,1,15,06,1,1,16,07,1,1,17,08,1,1,18,1") +
                     Good("GPGSV,4,3,13,09,1,1,19,10,1,1,20,11,1,1,21,12,1,1,22,1") +
                     Good("GPGSV,4,4,13,13,1,1,23,8"),
                 [](const Summary &s) {
                     // The first three parts name signal 1 and the last signal 8, yet the
                     // numbering 1 to 4 of 4 makes them one group of 13, with both signals listed.
                     EXPECT_EQ(s.satellites.inViewMax, 13);
                     EXPECT_EQ(s.satellites.gsvSignals,
                               (std::vector<std::string>{"GP:1", "GP:8"}));
                 }},
        EdgeCase{"GSV before the first epoch is not kept",
                 Good("GPGSV,1,1,01,05,40,083,40") + Gga("000941"),
                 [](const Summary &s) { EXPECT_FALSE(s.satellites.inViewMax); }},
        EdgeCase{"a satellite in view with no SNR is not filled",
                 Gga("000941") + Gsa("GP", {"05", "07"}) + Good("GPGSV,1,1,02,05,40,083,,07,1,1,00"),
                 [](const Summary &s) {
                     // A missing SNR and an SNR of 00 both leave a satellite in view but not
                     // filled.
                     EXPECT_EQ(s.satellites.inViewMax, 2);
                     EXPECT_EQ(s.satellites.filledMax, 0);
                 }}),
    [](const auto &info) { return LegendName(info.param.legend); });

// Joins second(i) for each i from from to to inclusive; empty when from is greater than to.
std::string Seconds(int from, int to, const std::function<std::string(int)> &second)
{
    std::string out;
    for (int i = from; i <= to; ++i)
        out += second(i);
    return out;
}

std::string TimeAt(int second)
{
    char text[16];
    // Times at 12:00 plus the given second, for example TimeAt(5) gives "120005".
    std::snprintf(text, sizeof text, "1200%02d", second);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Epochs, EdgeCases,
    ::testing::Values(
        EdgeCase{"an empty time starts no epoch", Good("GPRMC,,V,,,,,,,,,,N"),
                 [](const Summary &s) {
                     // With an empty time field nothing is timed, so no epoch or start exists, the
                     // fix figures are absent, and GPRMC has no per-epoch rate.
                     EXPECT_EQ(s.utc.epochs, 0);
                     EXPECT_FALSE(s.utc.start);
                     EXPECT_FALSE(s.fix.percentWithFix);
                     EXPECT_FALSE(s.fix.longestWithoutFixS);
                     EXPECT_FALSE(s.types.at("GPRMC").perEpoch);
                 }},
        EdgeCase{"a ZDA two seconds ahead neither splits the second nor dates it",
                 Seconds(21, 23,
                         [](int i) {
                             const std::string t = "1932" + std::to_string(i);
                             const std::string z = "1932" + std::to_string(i + 2);
                             return Gga(t) + Rmc(t, "A", "") +
                                    Good("GPZDA," + z + ",10,01,2017,00,00");
                         }),
                 [](const Summary &s) {
                     // The ZDA times, for example 193223 beside 193221, match no epoch, so the
                     // three seconds stay three epochs, 2.0 s long, and undated.
                     EXPECT_EQ(s.utc.epochs, 3);
                     EXPECT_EQ(s.utc.stepsBack, 0);
                     EXPECT_FALSE(s.utc.dated);
                     EXPECT_EQ(s.utc.durationS, 2.0);
                 }},
        EdgeCase{"a ZDA of the epoch's second dates it",
                 Gga("193221") + Good("GPZDA,193221.00,10,01,2017,00,00"),
                 [](const Summary &s) {
                     // The ZDA's time matches the epoch, so its date is joined to the start.
                     EXPECT_EQ(s.utc.start, "2017-01-10T19:32:21.000Z");
                     EXPECT_EQ(s.utc.firstDate, "2017-01-10");
                 }},
        EdgeCase{"RMC V over GGA quality 1", Gga("120000") + Rmc("120000", "V"),
                 [](const Summary &s) {
                     // The RMC status V outweighs the GGA quality 1: the epoch counts as without a
                     // fix and yields no last fix.
                     EXPECT_EQ(s.fix.byKind[0], 1);
                     EXPECT_EQ(s.fix.epochsWithFix, 0);
                     EXPECT_FALSE(s.lastFix);
                 }},
        EdgeCase{"GGA quality 6, 7 and 8",
                 Gga("120000", "6") + Gga("120001", "7") + Gga("120002", "8"),
                 [](const Summary &s) {
                     // Qualities 6, 7 and 8 each count under their own kind and all count as
                     // epochs with a fix.
                     EXPECT_EQ(s.fix.byKind[6], 1) << "dr";
                     EXPECT_EQ(s.fix.byKind[7], 1) << "manual";
                     EXPECT_EQ(s.fix.byKind[8], 1) << "simulator";
                     EXPECT_EQ(s.fix.epochsWithFix, 3);
                 }},
        EdgeCase{"RMC mode decides without a GGA quality",
                 Good("GPRMC,120000,A,,,,,,,230394,,,D") + Good("GPRMC,120001,A,,,,,,,230394,,,") +
                     Good("GPGNS,120002,,,,,AA,10,,,,,"),
                 [](const Summary &s) {
                     // RMC mode D gives dgps, an A status with an empty mode gives gps, and the
                     // GNS mode AA gives unknown; the GNS count of 10 is taken as the used source.
                     EXPECT_EQ(s.fix.byKind[2], 1) << "dgps";
                     EXPECT_EQ(s.fix.byKind[1], 1) << "gps";
                     EXPECT_EQ(s.fix.byKind[9], 1) << "unknown";
                     EXPECT_EQ(s.satellites.usedSource[1], 1) << "gns";
                 }},
        EdgeCase{"dimension: the largest GSA mode, so an empty system cannot hide a fix",
                 Gga("120000") + Gsa("GN", {"05"}, "1") + Good("GNGSA,A,1,,,,,,,,,,,,,,,,2") +
                     Gga("120001") + Good("GPGSA,A,2,05,1.2") +
                     Good("GPGSA,A,x,05"),
                 [](const Summary &s) {
                     // The first epoch has a mode 3 and a mode 1 GSA and counts as 3d; the second,
                     // with a short mode 2 GSA, counts as 2d.
                     EXPECT_EQ(s.fix.byDimension[2], 1) << "3d";
                     EXPECT_EQ(s.fix.byDimension[1], 1) << "2d from a short GSA";
                     EXPECT_EQ(s.satellites.usedSource[0], 1) << "a short GSA lists nothing";
                     EXPECT_EQ(s.satellites.usedSource[2], 1) << "so the GGA counts";
                 }},
        EdgeCase{"GSA with more than twelve slots, and a float in field 18",
                 Gga("120000") +
                     Good("GNGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,13,14,2.1,1.1,1.8") +
                     Gga("120001") + Gsa("GN", {"01"}, "1.0"),
                 [](const Summary &s) {
                     // All 14 slots count as used; PDOP 2.1 comes from the long sentence and VDOP
                     // 1.2 from the default DOPs; neither sentence yields a system ID, not even
                     // the float 1.0.
                     EXPECT_EQ(s.satellites.usedMax, 14);
                     EXPECT_EQ(s.dop.pdop->max, 2.1);
                     EXPECT_EQ(s.dop.vdop->min, 1.2);
                     EXPECT_TRUE(s.satellites.gsaSystemIds.empty());
                 }},
        EdgeCase{"GLL of another second joins nothing",
                 Gga("120000", "0") + Good("GPGLL,4916.45,N,12311.12,W,120001,A,A") +
                     Good("GPRMC,120001,A,,,,,,,,,,A") + Good("GPGLL,4916.45,N,12311.12,W,120001,A,A"),
                 [](const Summary &s) {
                     // Two epochs, 120000 and 120001; the last GLL of 120001 gives the last
                     // latitude, 49 + 16.45/60, and both GLLs are counted as that type.
                     EXPECT_EQ(s.utc.epochs, 2);
                     ASSERT_TRUE(s.lastFix);
                     EXPECT_NEAR(*s.lastFix->latDeg, 49.0 + 16.45 / 60.0, 1e-9) << "GLL last";
                     EXPECT_EQ(s.types.at("GPGLL").count, 2);
                 }},
        EdgeCase{"DOP sentinels are absent",
                 Gga("120000", "1", "08", "99.99") +
                     Gsa("GP", {"01", "02"}, "", "99.99,99.00,0.00"),
                 [](const Summary &s) {
                     EXPECT_EQ(s.fix.epochsWithFix, 1);
                     // 99.99, 99.00 and 0.00 count as no value, so no DOP figure exists although
                     // the epoch has a fix.
                     EXPECT_FALSE(s.dop.pdop);
                     EXPECT_FALSE(s.dop.hdop);
                     EXPECT_FALSE(s.dop.vdop);
                     EXPECT_FALSE(s.lastFix->hdop);
                 }},
        EdgeCase{"HDOP from the GGA when no GSA has one",
                 Gga("120000", "1", "08", "1.25") + Gsa("GP", {"01", "02"}, "", "2.5,,1.9"),
                 [](const Summary &s) {
                     ASSERT_TRUE(s.dop.hdop);
                     // The GSA's HDOP field is empty, so the GGA's 1.25 is used, while PDOP 2.5
                     // still comes from the GSA.
                     EXPECT_EQ(s.dop.hdop->min, 1.25);
                     EXPECT_EQ(s.dop.pdop->max, 2.5);
                 }},
        EdgeCase{"midnight without dates",
                 Gga("235958") + Gga("235959") + Gga("000000") + Gga("000001"),
                 [](const Summary &s) {
                     EXPECT_EQ(s.utc.epochs, 4);
                     // Passing midnight is not a step back: 23:59:58 to 00:00:01 is 3 s, and
                     // without dates the times are shown without a day.
                     EXPECT_EQ(s.utc.durationS, 3.0);
                     EXPECT_EQ(s.utc.stepsBack, 0);
                     EXPECT_EQ(s.utc.start, "23:59:58.000");
                     EXPECT_EQ(s.utc.end, "00:00:01.000");
                     EXPECT_FALSE(s.utc.dated);
                 }},
        EdgeCase{"midnight with dates", Rmc("235959", "A", "311226") + Rmc("000000", "A", "010127"),
                 [](const Summary &s) {
                     // With dates the change of day is a step of 1 s, and the end carries the full
                     // date.
                     EXPECT_EQ(s.utc.largestStepS, 1.0);
                     EXPECT_EQ(s.utc.firstDate, "2026-12-31");
                     EXPECT_EQ(s.utc.lastDate, "2027-01-01");
                     EXPECT_EQ(s.utc.end, "2027-01-01T00:00:00.000Z");
                 }},
        EdgeCase{"time set back, then a jump",
                 Gga("120000") + Gga("120001") + Gga("115959") + Gga("120100"),
                 [](const Summary &s) {
                     // 12:00:01 to 11:59:59 is one step back; 11:59:59 to 12:01:00 is the 61 s
                     // gap; the start and the 61 s duration are measured from the earliest time,
                     // not from the first record.
                     EXPECT_EQ(s.utc.stepsBack, 1);
                     EXPECT_EQ(s.utc.gaps, 1);
                     EXPECT_EQ(s.utc.largestStepS, 61.0);
                     EXPECT_EQ(s.utc.durationS, 61.0);
                     EXPECT_EQ(s.utc.start, "11:59:59.000");
                 }},
        EdgeCase{"no fix three seconds, then a fix",
                 Seconds(0, 4, [](int i) { return Gga(TimeAt(i), i < 3 ? "0" : "1"); }),
                 [](const Summary &s) {
                     // Seconds 0 to 2 have no fix and 3 has one, so the first fix comes at 3.0 s
                     // after one change.
                     EXPECT_EQ(s.fix.firstFixS, 3.0);
                     EXPECT_EQ(s.fix.longestWithoutFixS, 3.0);
                     EXPECT_EQ(s.fix.changes, 1);
                 }},
        EdgeCase{"a run without a fix at the end lasts to its own last epoch",
                 Seconds(0, 9, [](int i) { return Gga(TimeAt(i), i == 3 || i == 4 ? "0" : "1"); }) +
                     Seconds(10, 19, [](int i) { return Gga(TimeAt(i), "0"); }),
                 [](const Summary &s) {
                     // Fix at 0 to 2, none at 3 to 4, fix at 5 to 9, none at 10 to 19: three
                     // changes; the last run spans 10 to 19, 9 s, and is not stretched beyond its
                     // last epoch.
                     EXPECT_EQ(s.fix.longestWithoutFixS, 9.0);
                     EXPECT_EQ(s.fix.changes, 3);
                 }},
        EdgeCase{"an unknown kind takes the previous state",
                 Gga("120000", "1") + Gsa("GP", {"01"}) +
                     Good("GPGNS,120001,,,,,AA,10,,,,,") + Gga("120002", "1"),
                 [](const Summary &s) {
                     // The GNS epoch of unknown kind keeps the previous fix state, so no change is
                     // counted; the two epochs with no GSA have an unknown dimension.
                     EXPECT_EQ(s.fix.changes, 0);
                     EXPECT_EQ(s.fix.byDimension[3], 2) << "unknown";
                     EXPECT_EQ(s.fix.byDimension[2], 1) << "3d";
                 }},
        EdgeCase{"GSV in alternate seconds: groups kept 10 s of the time line",
                 Gga(TimeAt(0)) + Good("GPGSV,1,1,03,01,1,1,11,02,1,1,12,03,1,1,13") +
                     Gga(TimeAt(1)) + Good("GLGSV,1,1,02,65,1,1,11,66,1,1,12") +
                     Seconds(2, 4, [](int i) { return Gga(TimeAt(i)); }) + Gga(TimeAt(5)) +
                     Good("GPGSV,1,1,01,01,1,1,11") +
                     Seconds(6, 12, [](int i) { return Gga(TimeAt(i)); }),
                 [](const Summary &s) {
                     // Per epoch in view: 3 at second 0, 5 at seconds 1 to 4, 3 at seconds 5 to
                     // 11, once the new GPS group of 1 replaces the old one, and 1 at second 12,
                     // when the GLONASS group from second 1 is over 10 s old: (3 + 20 + 21 +
                     // 1)/13.
                     EXPECT_EQ(s.satellites.inViewMax, 5);
                     EXPECT_DOUBLE_EQ(*s.satellites.inViewMean, (3 + 5 * 4 + 3 * 7 + 1) / 13.0);
                     EXPECT_EQ(s.satellites.perSystem[1].inViewMax, 2);
                 }},
        EdgeCase{"stamped records, and a stamp without its space",
                 "2026-12-17T14:07:09.123+01:00 " + Gga("120000") + "2026-12-17T13:07:10.000Z " +
                     Gga("120001") + "2026-12-17T13:07:11.000Z" + Gga("120002"),
                 [](const Summary &s) {
                     // The stamp without its space is noise before the sentence, yet that sentence
                     // is still good and makes its epoch.
                     EXPECT_EQ(s.lines.stamped, 2);
                     EXPECT_EQ(s.sentences.good, 3);
                     EXPECT_EQ(s.lines.noiseBeforeSentence, 1);
                     EXPECT_EQ(s.utc.epochs, 3);
                 }},
        EdgeCase{"txbuf alloc in any case, epoch or not",
                 Good("GNTXT,01,01,00,txbuf alloc") + Gga("120000") +
                     Good("GNTXT,01,01,01,TXBUF ALLOC, again") + Good("GNTXT,01,01,02,txbuf"),
                 [](const Summary &s) { EXPECT_EQ(s.link.txbufAlloc, 2); }},
        EdgeCase{"position, speed and course sources",
                 Gga("120000") + Rmc("120000") + Good("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K") +
                     Good("GPRMC,120001,A,4807.038,N,01131.000,E,,,230394,003.1,W,A") +
                     Good("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K") +
                     Good("GPGLL,4916.45,N,12311.12,W,120001,A,A"),
                 [](const Summary &s) {
                     ASSERT_TRUE(s.lastFix);
                     // Speed and course come from the VTG of the last epoch, where the RMC left
                     // them empty; the RMC's latitude wins over the later GLL's, and with no GGA
                     // in that epoch there is no altitude.
                     EXPECT_EQ(s.lastFix->speedKn, 5.5);
                     EXPECT_EQ(s.lastFix->courseDeg, 54.7);
                     EXPECT_NEAR(*s.lastFix->latDeg, 48.1173, 1e-9) << "RMC before GLL";
                     EXPECT_FALSE(s.lastFix->altMslM) << "no GGA in that epoch";
                 }}),
    [](const auto &info) { return LegendName(info.param.legend); });

} // namespace
} // namespace kx4::nmea::test
