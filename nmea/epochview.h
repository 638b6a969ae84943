#pragma once
// The epoch the live panel shows, as a plain value (the room picks it: the last closed epoch,
// or the open one once its second's burst is over). Host times are the monotonic
// milliseconds the observer fed the bytes at; the panel ages rows and bars by them.

#include "nmea/summary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kx4::nmea {

struct SatelliteBar {
    System system = System::Other;
    std::int64_t number = 0;
    std::optional<std::int64_t> snr; // dB-Hz; unknown when not tracked
    bool used = false;               // in the used set and heard (SNR > 0)
    std::int64_t groupHostMs = 0;    // when the GSV group that gave it completed
};

struct SystemCount {
    std::optional<std::int64_t> used;   // known for epochs whose used set comes from GSA
    std::optional<std::int64_t> inView; // known when the in-view set is
};

struct EpochView {
    bool any = false;                // false until there is an epoch to show
    std::optional<std::string> date; // "YYYY-MM-DD"
    std::string time;                // "HH:MM:SS"
    FixKind kind = FixKind::Unknown;
    Dimension dimension = Dimension::Unknown;
    bool receiverInvalid = false;    // an RMC of the epoch said V
    std::optional<double> latDeg;
    std::optional<double> lonDeg;
    std::optional<double> altMslM;
    std::optional<double> speedKn;
    std::optional<double> courseDeg;
    UsedSource usedSource = UsedSource::None;
    std::optional<std::int64_t> used;
    std::optional<std::int64_t> inView;
    std::array<SystemCount, kSystemCount> perSystem{};
    std::optional<double> pdop;
    std::optional<double> hdop;
    std::optional<double> vdop;
    std::vector<SatelliteBar> bars; // by system in the figures' order, then number
    std::int64_t lastHostMs = 0;     // the epoch's last good sentence
    // Where the fix state (kind, dimension) last changed, as whole-file figures count
    // changes; unknown until one is seen.
    std::optional<std::int64_t> fixChangedHostMs;
};

} // namespace kx4::nmea
