#pragma once
// The figures of a stream of NMEA bytes, as a plain value: what `--summary` prints, what the
// panel's Copy summary puts on the clipboard, and what the tests compare. Every optional is a
// figure that may be unknown (null in the JSON, "—" in the text). The sentence room fills it
// (sentenceroom.h); the JSON and the text forms print it (summaryjson.h, summarytext.h).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kx4::nmea {

// The satellite systems, in the order every figure lists them.
enum class System : std::uint8_t { Gps, Glonass, Galileo, BeiDou, Qzss, NavIc, Sbas, Other };
inline constexpr std::size_t kSystemCount = 8;

// The fix kinds, in the order the figures list them.
enum class FixKind : std::uint8_t {
    None, Gps, Dgps, Pps, RtkFixed, RtkFloat, DeadReckoning, Manual, Simulator, Unknown
};
inline constexpr std::size_t kFixKindCount = 10;

enum class Dimension : std::uint8_t { None, TwoD, ThreeD, Unknown };
inline constexpr std::size_t kDimensionCount = 4;

// Where an epoch's count of used satellites came from.
enum class UsedSource : std::uint8_t { Gsa, Gns, Gga, None };
inline constexpr std::size_t kUsedSourceCount = 4;

struct LineCounts {
    std::int64_t total = 0; // the unterminated line included
    std::int64_t blank = 0;
    std::int64_t notNmea = 0;
    std::int64_t noiseBeforeSentence = 0;
    std::int64_t stamped = 0;
    std::int64_t unterminated = 0; // 0 or 1
};

struct SentenceCounts {
    std::int64_t total = 0; // good + bad + malformed + missing
    std::int64_t good = 0;
    std::int64_t bad = 0;
    std::int64_t malformed = 0;
    std::int64_t missing = 0;
    std::int64_t lowercaseHex = 0;
    std::int64_t over82 = 0;
    std::int64_t encapsulated = 0;
    std::int64_t proprietary = 0;
};

struct TypeCount {
    std::int64_t count = 0;
    std::optional<double> perEpoch; // count / epochs; unknown without an epoch
};

struct TimeLine {
    std::int64_t epochs = 0;
    bool dated = false;
    std::optional<std::string> start; // "YYYY-MM-DDTHH:MM:SS.mmmZ" when dated, else "HH:MM:SS.mmm"
    std::optional<std::string> end;
    std::optional<double> durationS;
    std::int64_t stepsBack = 0;
    std::int64_t gaps = 0;
    std::optional<double> largestStepS;
    std::optional<std::string> firstDate; // "YYYY-MM-DD"
    std::optional<std::string> lastDate;
};

struct FixFigures {
    std::int64_t epochsWithFix = 0;
    std::optional<double> percentWithFix;
    std::array<std::int64_t, kFixKindCount> byKind{};
    std::array<std::int64_t, kDimensionCount> byDimension{};
    std::int64_t changes = 0;
    std::optional<double> firstFixS;
    std::optional<double> longestWithoutFixS;
};

struct SystemSatellites {
    std::optional<std::int64_t> usedMax;
    std::optional<double> usedMean;
    std::optional<std::int64_t> inViewMax;
    std::optional<double> inViewMean;
};

struct SatelliteFigures {
    std::array<std::int64_t, kUsedSourceCount> usedSource{};
    std::int64_t ggaCapped = 0;
    std::optional<std::int64_t> usedMax;
    std::optional<double> usedMean;
    std::optional<std::int64_t> inViewMax;
    std::optional<double> inViewMean;
    std::optional<std::int64_t> filledMax;
    std::optional<double> filledMean;
    std::array<SystemSatellites, kSystemCount> perSystem{};
    std::vector<std::int64_t> gsaSystemIds;  // sorted, distinct
    std::vector<std::string> gsvSignals;     // sorted, distinct "TALKER:SIG"
};

struct Range {
    double min = 0;
    double mean = 0;
    double max = 0;
};

struct DopFigures {
    std::optional<Range> pdop;
    std::optional<Range> hdop;
    std::optional<Range> vdop;
};

struct LastFix {
    std::string utc;
    FixKind kind = FixKind::Unknown;
    Dimension dimension = Dimension::Unknown;
    std::optional<double> latDeg;
    std::optional<double> lonDeg;
    std::optional<double> altMslM;
    std::optional<double> speedKn;
    std::optional<double> courseDeg;
    std::optional<std::int64_t> used;
    std::optional<double> hdop;
};

struct LinkFigures {
    std::int64_t txbufAlloc = 0;
    std::optional<std::int64_t> bytesPerSMax;
    std::optional<double> bytesPerSMean;
    std::optional<std::int64_t> baud; // as given; the use figures are null without it
    std::optional<double> usePercentMax;
    std::optional<double> usePercentMean;
};

struct Summary {
    std::string file; // as given; "(port)" for what was observed live
    std::int64_t bytes = 0;
    LineCounts lines;
    SentenceCounts sentences;
    std::map<std::string, TypeCount> types; // address -> count; std::string orders by byte value
    TimeLine utc;
    FixFigures fix;
    SatelliteFigures satellites;
    DopFigures dop;
    std::optional<LastFix> lastFix;
    LinkFigures link;
};

// The names the figures use for the enumerations: JSON keys and values.
const char *JsonName(System system);
const char *JsonName(FixKind kind);
const char *JsonName(Dimension dimension);
const char *JsonName(UsedSource source);

} // namespace kx4::nmea
