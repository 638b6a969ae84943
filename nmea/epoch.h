#pragma once
// One epoch while it is open: what its RMC, GGA, GNS, GLL, ZDA, GSA and VTG said, kept as the
// few values its figures need (the last of this, the first valid that), and its figures once
// it closes.

#include "nmea/fields.h"
#include "nmea/gsvgroups.h"
#include "nmea/satellites.h"
#include "nmea/talker.h"
#include "nmea/summary.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

namespace kx4::nmea {

struct Position {
    double latDeg = 0;
    double lonDeg = 0;
};

// The figures of a closed epoch (its in-view set aside: that is the kept groups').
struct EpochFigures {
    std::int64_t timeOfDayMs = 0;
    std::optional<std::int64_t> dateDays;
    FixKind kind = FixKind::Unknown;
    Dimension dimension = Dimension::Unknown;
    bool receiverInvalid = false;
    UsedSource usedSource = UsedSource::None;
    std::optional<std::int64_t> used;
    std::array<std::int64_t, kSystemCount> usedPerSystem{}; // for GSA epochs
    bool ggaCapped = false;
    std::optional<double> pdop;
    std::optional<double> hdop;
    std::optional<double> vdop;
    std::optional<double> latDeg;
    std::optional<double> lonDeg;
    std::optional<double> altMslM;
    std::optional<double> speedKn;
    std::optional<double> courseDeg;

    bool HasFix() const { return kind != FixKind::None && kind != FixKind::Unknown; }
};

class Epoch final {
public:
    explicit Epoch(std::int64_t timeOfDayMs) : timeOfDayMs_(timeOfDayMs) {}

    std::int64_t TimeOfDayMs() const { return timeOfDayMs_; }

    void Rmc(const Fields &fields);
    void Gga(TalkerIndex talker, const Fields &fields);
    void Gns(const Fields &fields);
    void Gll(const Fields &fields);
    void Zda(const Fields &fields);
    // Returns the system ID read from field 18, if any.
    std::optional<std::int64_t> Gsa(TalkerIndex talker, const Fields &fields);
    void Vtg(const Fields &fields);

    const SatelliteSet &Used() const { return used_; }
    EpochFigures Figures() const;

private:
    FixKind Kind() const;
    void UsedFigures(EpochFigures &figures) const;

    std::int64_t timeOfDayMs_;
    std::optional<std::int64_t> date_;
    std::optional<char> rmcStatus_; // the last RMC with A or V
    char rmcMode_ = 0;              // that RMC's mode field, 0 when absent
    std::optional<int> ggaQuality_;
    int gsaMode_ = 0; // the largest 1…3 seen
    bool gsaLists_ = false;
    SatelliteSet used_;
    std::optional<double> pdop_;
    std::optional<double> hdop_;
    std::optional<double> vdop_;
    std::optional<double> ggaHdop_;
    std::optional<std::int64_t> gnsUsed_;
    std::bitset<kTalkerCount> ggaTalkers_; // talkers whose GGA had a count
    std::array<std::int32_t, kTalkerCount> ggaUsed_{}; // the last count per talker
    bool ggaTwelve_ = false;
    std::optional<Position> ggaPosition_;
    std::optional<double> ggaAlt_;
    std::optional<Position> rmcPosition_;
    std::optional<Position> gnsPosition_;
    std::optional<double> gnsAlt_;
    std::optional<Position> gllPosition_;
    std::optional<double> rmcSpeed_;
    std::optional<double> rmcCourse_;
    std::optional<double> vtgSpeed_;
    std::optional<double> vtgCourse_;
};

} // namespace kx4::nmea
