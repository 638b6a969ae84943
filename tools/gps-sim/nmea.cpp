#include "nmea.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace gpssim {

namespace {

using std::chrono::system_clock;

struct Satellite {
    int prn;
    int elevation;
    int azimuth;
    int snr;
};

constexpr std::array<Satellite, 10> kSky{{
    {4, 45, 123, 42}, {5, 30, 60, 38}, {9, 67, 270, 45}, {12, 15, 310, 33}, {17, 52, 190, 44},
    {19, 8, 20, 28}, {24, 38, 230, 40}, {25, 71, 95, 46}, {29, 22, 150, 35}, {31, 5, 345, 0}}};
constexpr int kSatellitesUsed = 8;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// ddmm.mmmmm / dddmm.mmmmm: rounding happens on whole 1e-5 minutes so 59.999999' carries.
std::string angle(double value, int degreeDigits, char positive, char negative)
{
    const auto units = static_cast<long long>(std::llround(std::fabs(value) * 60.0 * 1e5));
    const long long minuteUnits = 60LL * 100000;
    char text[48];
    std::snprintf(text, sizeof text, "%0*lld%02lld.%05lld,%c", degreeDigits, units / minuteUnits,
                  units % minuteUnits / 100000, units % 100000, value < 0 ? negative : positive);
    return text;
}

std::string timeOfDay(system_clock::time_point utc)
{
    const auto sinceMidnight = utc - std::chrono::floor<std::chrono::days>(utc);
    const auto centis = std::chrono::floor<std::chrono::duration<long long, std::centi>>(sinceMidnight).count();
    char text[48];
    std::snprintf(text, sizeof text, "%02lld%02lld%02lld.%02lld", centis / 360000, centis / 6000 % 60,
                  centis / 100 % 60, centis % 100);
    return text;
}

std::string date(system_clock::time_point utc)
{
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(utc)};
    char text[48];
    std::snprintf(text, sizeof text, "%02u%02u%02d", unsigned(day.day()), unsigned(day.month()),
                  int(day.year()) % 100);
    return text;
}

Satellite drifted(const Satellite &s, double seconds)
{
    const int minutes = static_cast<int>(seconds / 60.0);
    return {s.prn, s.elevation, (s.azimuth + minutes) % 360, s.snr == 0 ? 0 : s.snr + (minutes + s.prn) % 4};
}

std::string finish(std::string body, bool withChecksums)
{
    if (withChecksums) {
        char sum[8];
        std::snprintf(sum, sizeof sum, "*%02X", nmeaChecksum(body));
        body += sum;
    }
    return body + "\r\n";
}

std::string gga(const Fix &fix)
{
    return "$GPGGA," + timeOfDay(fix.utc) + ',' + angle(fix.latitude, 2, 'N', 'S') + ',' +
           angle(fix.longitude, 3, 'E', 'W') + ",1,08,0.9,412.5,M,47.6,M,,";
}

std::string gsa()
{
    std::string s = "$GPGSA,A,3";
    for (int i = 0; i < 12; ++i) {
        char prn[8] = "";
        if (i < kSatellitesUsed)
            std::snprintf(prn, sizeof prn, "%02d", kSky[std::size_t(i)].prn);
        s += std::string(",") + prn;
    }
    return s + ",1.6,0.9,1.3";
}

std::string gsv(double seconds, std::size_t message, std::size_t messages)
{
    char head[32];
    std::snprintf(head, sizeof head, "$GPGSV,%zu,%zu,%02zu", messages, message + 1, kSky.size());
    std::string s = head;
    for (std::size_t i = message * 4; i < std::min(kSky.size(), message * 4 + 4); ++i) {
        const Satellite sat = drifted(kSky[i], seconds);
        char part[32];
        std::snprintf(part, sizeof part, ",%02d,%02d,%03d,", sat.prn, sat.elevation, sat.azimuth);
        s += part;
        if (sat.snr > 0)
            s += std::to_string(sat.snr);
    }
    return s;
}

std::string rmc(const Fix &fix)
{
    // Whole tenths of a degree, so 359.96 reads 0.0 rather than 360.0.
    const long long course = std::llround(fix.courseDegrees * 10.0) % 3600;
    char motion[32];
    std::snprintf(motion, sizeof motion, "%.2f,%lld.%lld", fix.speedKnots, course / 10, course % 10);
    return "$GPRMC," + timeOfDay(fix.utc) + ",A," + angle(fix.latitude, 2, 'N', 'S') + ',' +
           angle(fix.longitude, 3, 'E', 'W') + ',' + motion + ',' + date(fix.utc) + ",,,A";
}

} // namespace

Fix fixOnTrack(const Track &track, double secondsOnTrack, system_clock::time_point utc)
{
    const double theta = secondsOnTrack * track.speedMetresPerSecond / track.radiusMetres;
    const double north = track.radiusMetres * std::sin(theta);
    const double east = track.radiusMetres * std::cos(theta);
    Fix fix;
    fix.utc = utc;
    fix.latitude = track.centreLatitude + degrees(north / kEarthRadiusMetres);
    fix.longitude = track.centreLongitude +
                    degrees(east / (kEarthRadiusMetres * std::cos(radians(track.centreLatitude))));
    fix.speedKnots = track.speedMetresPerSecond * 3600.0 / 1852.0;
    // Velocity is (-sin, cos) in (east, north): the course turns with theta.
    fix.courseDegrees = std::fmod(degrees(std::atan2(-std::sin(theta), std::cos(theta))) + 360.0, 360.0);
    fix.secondsOnTrack = secondsOnTrack;
    return fix;
}

std::string fixSentences(const Fix &fix, bool withChecksums)
{
    std::string out = finish(gga(fix), withChecksums) + finish(gsa(), withChecksums);
    const std::size_t messages = (kSky.size() + 3) / 4;
    for (std::size_t m = 0; m < messages; ++m)
        out += finish(gsv(fix.secondsOnTrack, m, messages), withChecksums);
    return out + finish(rmc(fix), withChecksums);
}

unsigned nmeaChecksum(std::string_view sentence)
{
    unsigned sum = 0;
    for (std::size_t i = sentence.starts_with('$') ? 1 : 0; i < sentence.size() && sentence[i] != '*'; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    return sum;
}

} // namespace gpssim
