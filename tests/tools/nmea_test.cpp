// Generated sentences: the four kinds in order, CR LF ended, no marker bytes unless checksums
// are asked for, correct checksums then, and the fix where the track puts it.

#include "nmea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

using namespace gpssim;
using namespace std::chrono;

// One generated fix: track and seconds set the position, utc sets the time and date, and checksums
// sets whether sentences end in "*hh". The last three fields hold the expected text.
struct FixCase {
    const char *legend;
    Track track;
    double seconds;
    sys_time<milliseconds> utc;
    bool checksums;
    const char *time;     // hhmmss.ss
    const char *date;     // ddmmyy
    const char *latitude; // the GGA field with its letter, or "" when not pinned
};

void PrintTo(const FixCase &c, std::ostream *os) { *os << c.legend; }

// getline drops a trailing empty field, so one is added when the text ends with the separator. For
// example, "a,b," gives "a", "b" and "", and empty text gives no parts.
std::vector<std::string> split(const std::string &text, char by)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by))
        parts.push_back(part);
    if (!text.empty() && text.back() == by)
        parts.emplace_back();
    return parts;
}

// Strips a "*hh" suffix after checking it against the XOR of the body.
std::string verifiedBody(const std::string &sentence, bool checksums)
{
    // Without checksums, none of the bytes '*', '~' or '^' may appear anywhere.
    if (!checksums) {
        EXPECT_EQ(sentence.find_first_of("*~^"), std::string::npos) << sentence;
        return sentence;
    }
    const auto star = sentence.find('*');
    EXPECT_EQ(star, sentence.size() - 3) << sentence;
    unsigned sum = 0;
    // The XOR runs from after the '$' up to the '*', with both excluded.
    for (std::size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    char hex[3];
    // Two upper-case hex digits with a leading zero, so a sum of 10 gives "0A".
    std::snprintf(hex, sizeof hex, "%02X", sum);
    EXPECT_EQ(sentence.substr(star + 1), hex) << sentence;
    return sentence.substr(0, star);
}

double angleField(const std::string &value, const std::string &hemisphere, int degreeDigits)
{
    // The first degreeDigits characters are whole degrees and the rest are minutes. For example,
    // "4807.038" with 2 gives 48 + 7.038 / 60 ≈ 48.1173; S or W makes the result negative.
    const double degrees = std::stod(value.substr(0, std::size_t(degreeDigits)));
    const double minutes = std::stod(value.substr(std::size_t(degreeDigits)));
    return (degrees + minutes / 60.0) * (hemisphere == "S" || hemisphere == "W" ? -1 : 1);
}

// The fix must lie on the circle at the angle the elapsed time gives: east = r cos, north = r sin.
void expectOnTrack(const FixCase &c, const std::vector<std::string> &gga)
{
    const double lat = angleField(gga[2], gga[3], 2), lon = angleField(gga[4], gga[5], 3);
    // Metres per degree of arc on a sphere of radius kEarthRadiusMetres. Degrees of longitude
    // shrink by the cosine of the centre latitude.
    const double perDegree = kEarthRadiusMetres * std::numbers::pi / 180.0;
    const double north = (lat - c.track.centreLatitude) * perDegree;
    const double east = (lon - c.track.centreLongitude) * perDegree * std::cos(c.track.centreLatitude * std::numbers::pi / 180);
    // The angle swept is distance travelled over radius, so at 0 seconds the fix lies due east of
    // the centre, one radius away.
    const double theta = c.seconds * c.track.speedMetresPerSecond / c.track.radiusMetres;
    EXPECT_NEAR(north, c.track.radiusMetres * std::sin(theta), 0.05);
    EXPECT_NEAR(east, c.track.radiusMetres * std::cos(theta), 0.05);
}

// The fields of each sentence, after checking its framing (CR LF, no other line break) and
// its checksum.
std::vector<std::vector<std::string>> sentenceFields(const std::string &text, bool checksums)
{
    std::vector<std::vector<std::string>> fields;
    EXPECT_TRUE(text.ends_with("\r\n"));
    // Text after the last CR LF is never split, which is why the text must end with one.
    for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
        const std::string line = text.substr(pos, end - pos);
        // The limit of 82 counts the CR LF too.
        EXPECT_LE(line.size() + 2, 82u) << "over the NMEA length: " << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        fields.push_back(split(verifiedBody(line, checksums), ','));
    }
    return fields;
}

class Generated : public testing::TestWithParam<FixCase> {};

TEST_P(Generated, wellFormedFix)
{
    const FixCase &c = GetParam();
    const auto fields = sentenceFields(fixSentences(fixOnTrack(c.track, c.seconds, c.utc), c.checksums), c.checksums);
    const std::vector<std::string> kinds{"$GPGGA", "$GPGSA", "$GPGSV", "$GPGSV", "$GPGSV", "$GPRMC"};
    // Counts include the sentence name. A full GSV has the name, three header fields and four
    // satellites of four fields each (4 + 16 = 20); the last carries two satellites (4 + 8 = 12),
    // for 10 in view.
    const std::vector<std::size_t> fieldCounts{15, 18, 20, 20, 12, 13};
    ASSERT_EQ(fields.size(), kinds.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i][0], kinds[i]);
        EXPECT_EQ(fields[i].size(), fieldCounts[i]) << kinds[i];
    }
    // Message count, message number and satellites in view are joined, so "3210" is message 2 of 3
    // with 10 in view.
    const char *const gsvHeads[] = {"3110", "3210", "3310"}; // count, number, satellites in view
    for (std::size_t m = 0; m < 3; ++m)
        EXPECT_EQ(fields[2 + m][1] + fields[2 + m][2] + fields[2 + m][3], gsvHeads[m]);
    const auto &gga = fields[0], &rmc = fields[5];
    EXPECT_EQ(gga[1], c.time);
    EXPECT_EQ(rmc[1], c.time);
    EXPECT_EQ(rmc[9], c.date);
    EXPECT_EQ(rmc[2], "A");
    // Latitude, its letter, longitude and its letter sit at 2 to 5 in GGA and at 3 to 6 in RMC,
    // and the two must agree.
    EXPECT_EQ(std::vector(gga.begin() + 2, gga.begin() + 6), std::vector(rmc.begin() + 3, rmc.begin() + 7));
    // An empty expected latitude leaves the field to the track check alone.
    if (*c.latitude) {
        EXPECT_EQ(gga[2] + "," + gga[3], c.latitude);
    }
    expectOnTrack(c, gga);
}

constexpr Track kNorthEast{};
constexpr Track kSouthWest{-33.8688, -70.6693, 250.0, 4.0};
constexpr Track kMinutesCarry{47.99999999, 8.5, 0.001, 0.0};

// Builds a UTC time point from the calendar day plus hours, minutes, seconds and milliseconds.
constexpr sys_time<milliseconds> at(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms)
{
    return sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

// Expected times show the milliseconds as hundredths (250 ms as ".25", 60 ms as ".06"), and dates
// read day, month and two-digit year.
INSTANTIATE_TEST_SUITE_P(
    Cases, Generated,
    testing::Values(
        FixCase{"startOfTrack", kNorthEast, 0, at(2024, 5, 17, 9, 5, 3, 250), false, "090503.25", "170524", ""},
        FixCase{"withChecksums", kNorthEast, 37.5, at(2024, 5, 17, 9, 5, 40, 750), true, "090540.75", "170524", ""},
        FixCase{"southAndWestHemisphere", kSouthWest, 200, at(2023, 12, 31, 23, 59, 59, 990), true, "235959.99",
                "311223", ""},
        FixCase{"leapDayAfterManyLaps", kSouthWest, 86'400, at(2024, 2, 29, 0, 0, 0, 0), false, "000000.00", "290224",
                ""},
        FixCase{"minutesThatRoundTo60CarryIntoDegrees", kMinutesCarry, 0, at(2030, 1, 2, 3, 4, 5, 60), false,
                "030405.06", "020130", "4800.00000,N"}),
    [](const testing::TestParamInfo<FixCase> &info) { return std::string(info.param.legend); });

} // namespace
