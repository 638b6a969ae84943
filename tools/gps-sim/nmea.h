#pragma once
// Generated position sentences in NMEA 0183 form: GGA, GSA, GSV and RMC for one fix, each
// ended by CR LF. The receiver treats '*' as a marker byte, so the "*hh" checksum is added
// only on request; nothing else in a generated sentence is a marker byte ('~', '*', '^').

#include <chrono>
#include <string>
#include <string_view>

namespace gpssim {

// A slow circle around a centre point, counter-clockwise seen from above.
struct Track {
    double centreLatitude = 47.3769;  // degrees, north positive
    double centreLongitude = 8.5417;  // degrees, east positive
    double radiusMetres = 120.0;
    double speedMetresPerSecond = 3.0;
};

struct Fix {
    std::chrono::system_clock::time_point utc;
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    double speedKnots = 0;
    double courseDegrees = 0; // true, clockwise from north, in [0, 360)
    double secondsOnTrack = 0; // drives the slow drift of the satellite view
};

constexpr double kEarthRadiusMetres = 6371000.0;

Fix fixOnTrack(const Track &track, double secondsOnTrack, std::chrono::system_clock::time_point utc);

// "$GPGGA,...\r\n" ... for one fix: GGA, GSA, the GSV messages, RMC (RMC comes last).
std::string fixSentences(const Fix &fix, bool withChecksums);

// XOR of the bytes between the leading '$' and the end (or a '*').
unsigned nmeaChecksum(std::string_view sentence);

} // namespace gpssim
