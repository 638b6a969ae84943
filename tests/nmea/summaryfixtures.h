/*
 * Builds two Summary values by hand for the tests of the JSON and text forms. UbloxDay fills every
 * group with figures that agree with one another: 72 epochs one second apart, each with a GPS 3D
 * fix and a used count from GSA, and type counts that are whole multiples of 72. NoEpoch sets only
 * the counts of lines, sentences and types plus one link figure. It leaves every epoch figure at
 * its default, which the JSON test expects to be written as null.
 */
#pragma once
// Hand-built figures for the tests of the summary's two forms, so that they do not depend on
// the sentence room: a whole day of a u-blox 8 receiver as it judges ublox-8.log, and a file
// that holds no epoch.

#include "nmea/summary.h"

namespace kx4::nmea::testing {

inline Summary UbloxDay()
{
    Summary s;
    s.file = "shared/data/nmea/ublox-8.log";
    s.bytes = 59166;
    s.lines = {.total = 1019, .blank = 0, .notNmea = 10, .noiseBeforeSentence = 1, .stamped = 0, .unterminated = 0};
    // The 1009 sentences are the 1008 good ones plus 1 without a checksum. Together with the 10
    // lines that are not NMEA they make up the 1019 lines.
    s.sentences = {.total = 1009, .good = 1008, .bad = 0, .malformed = 0, .missing = 1,
                   .lowercaseHex = 0, .over82 = 0, .encapsulated = 0, .proprietary = 0};
    // Each rate is count / 72 epochs: GLGSV 216 / 72 = 3.0 and GPGSV 288 / 72 = 4.0.
    s.types = {{"GLGSV", {216, 3.0}}, {"GNGGA", {72, 1.0}}, {"GNGLL", {72, 1.0}}, {"GNGSA", {144, 2.0}},
               {"GNRMC", {72, 1.0}}, {"GNVTG", {72, 1.0}}, {"GNZDA", {72, 1.0}}, {"GPGSV", {288, 4.0}}};
    s.utc = {.epochs = 72, .dated = true, .start = "2017-01-10T00:09:41.000Z",
             .end = "2017-01-10T00:10:52.000Z", .durationS = 71.0, .stepsBack = 0, .gaps = 0,
             .largestStepS = 1.0, .firstDate = "2017-01-10", .lastDate = "2017-01-10"};
    s.fix.epochsWithFix = 72;
    s.fix.percentWithFix = 100.0;
    s.fix.byKind[static_cast<std::size_t>(FixKind::Gps)] = 72;
    s.fix.byDimension[static_cast<std::size_t>(Dimension::ThreeD)] = 72;
    s.fix.firstFixS = 0.0;
    s.fix.longestWithoutFixS = 0.0;
    SatelliteFigures &sat = s.satellites;
    sat.usedSource[static_cast<std::size_t>(UsedSource::Gsa)] = 72;
    sat.ggaCapped = 59;
    sat.usedMax = 14;
    // 934 used satellites over 72 epochs give 12.972222…, and 1799 in view give 24.986111….
    sat.usedMean = 12.972222222222221;
    sat.inViewMax = 25;
    sat.inViewMean = 24.98611111111111;
    sat.filledMax = 14;
    sat.filledMean = 12.97;
    sat.perSystem[static_cast<std::size_t>(System::Gps)] = {9, 7.5, 13, 12.9};
    sat.perSystem[static_cast<std::size_t>(System::Glonass)] = {6, 5.47, 9, 8.99};
    sat.perSystem[static_cast<std::size_t>(System::Sbas)] = {0, 0.0, 3, 3.0};
    s.dop = {.pdop = Range{1.67, 1.7361111111111112, 1.9}, .hdop = Range{0.98, 1.0125, 1.09},
             .vdop = Range{1.35, 1.4236111111111112, 1.57}};
    s.lastFix = LastFix{.utc = "2017-01-10T00:10:52.000Z", .kind = FixKind::Gps, .dimension = Dimension::ThreeD,
                        .latDeg = 44.069013833333334, .lonDeg = -121.31431616666667, .altMslM = 1112.8,
                        .speedKn = 0.021, .courseDeg = std::nullopt, .used = 13, .hdop = 0.98};
    // At 9600 baud and 10 bits per byte the link carries 960 B/s. So 963 B/s is 100.3125 % and the
    // mean of 817.125 B/s is 85.1171875 %.
    s.link = {.txbufAlloc = 0, .bytesPerSMax = 963, .bytesPerSMean = 817.125, .baud = 9600,
              .usePercentMax = 100.3125, .usePercentMean = 85.1171875};
    return s;
}

// Lines and sentences, but no good RMC, GGA or GNS with a time: every epoch figure unknown.
inline Summary NoEpoch()
{
    Summary s;
    s.file = "empty-sky.log";
    s.bytes = 1024;
    s.lines = {.total = 12, .blank = 2, .notNmea = 4, .noiseBeforeSentence = 0, .stamped = 0, .unterminated = 1};
    s.sentences = {.total = 6, .good = 3, .bad = 1, .malformed = 1, .missing = 1,
                   .lowercaseHex = 1, .over82 = 0, .encapsulated = 1, .proprietary = 1};
    s.types = {{"AIVDM", {1, std::nullopt}}, {"GPRMC", {1, std::nullopt}}, {"PGRME", {1, std::nullopt}}};
    // Both arrays are set to all zeros, so no dimension or source is counted.
    s.fix.byDimension = {};
    s.satellites.usedSource = {};
    // A nonzero value shows that a link figure not tied to epochs still appears: 2 in the JSON and
    // "txbuf alloc 2" in the text.
    s.link.txbufAlloc = 2;
    return s;
}

} // namespace kx4::nmea::testing
