#pragma once
// GSV sentences assembled per talker into complete groups, and the groups kept for the
// in-view set: one per (talker, signal), replaced by the next complete one under that key and
// dropped once 10 s of the time line older than the epoch closing.

#include "nmea/fields.h"
#include "nmea/satellites.h"
#include "nmea/talker.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kx4::nmea {

struct HeardSatellite {
    Satellite satellite;
    std::int16_t snr = -1; // dB-Hz, -1 when not tracked
};

struct KeptGroup {
    TalkerIndex talker = 0;
    int signal = -1; // the signal ID of its part 1, -1 for none
    std::vector<HeardSatellite> satellites;
    std::int64_t epoch = 0;               // the epoch current when it completed
    std::optional<std::int64_t> stampT;   // that epoch's place on the time line, once it closed
    std::int64_t hostMs = 0;              // when it completed
};

class GsvGroups final {
public:
    // A good GSV of the epoch `epoch`, its fields and talker.
    void Take(TalkerIndex talker, const Fields &fields, std::int64_t epoch, std::int64_t hostMs);
    // The epoch `epoch` closed at t: groups it stamped learn t, then groups more than 10 s
    // before t, or after it, are dropped.
    void CloseEpoch(std::int64_t epoch, std::int64_t t);

    std::span<const KeptGroup> Kept() const { return {kept_.data(), keptCount_}; }
    // "TALKER:SIG" of every signal ID carried by a part of a complete group, sorted.
    std::vector<std::string> Signals() const;
    // The bytes the assemblies and kept groups hold.
    std::size_t RetainedBytes() const;

private:
    struct Assembly {
        TalkerIndex talker = 0;
        std::int64_t parts = 0;
        std::int64_t reached = 0;
        int signal = -1;
        std::uint16_t partSignals = 0; // the signal IDs of its parts so far, one bit each
        std::vector<HeardSatellite> satellites;
    };

    Assembly &AssemblyOf(TalkerIndex talker);
    void Complete(Assembly &assembly, std::int64_t epoch, std::int64_t hostMs);

    std::vector<Assembly> assemblies_; // one per talker seen, unfinished when reached < parts
    // The kept groups are the first keptCount_; the rest keep their storage for later groups,
    // so that groups dropped and kept again allocate nothing.
    std::vector<KeptGroup> kept_;
    std::size_t keptCount_ = 0;
    std::bitset<kTalkerCount * 16> signals_;
};

} // namespace kx4::nmea
