#pragma once
// The in-view set of an epoch: the union of the kept GSV groups, each satellite once with its
// best SNR.

#include "nmea/gsvgroups.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kx4::nmea {

struct InViewSatellite {
    Satellite satellite;
    std::int16_t snr = -1;     // best over the groups, -1 when not tracked
    std::int64_t hostMs = 0;   // the newest group that lists it
};

struct InView {
    bool known = false; // at least one group kept, an empty one included
    std::vector<InViewSatellite> satellites; // by system, then number
};

// notBeforeHostMs: groups completed earlier are left out (the panel's own expiry).
void UnionOf(std::span<const KeptGroup> groups, std::optional<std::int64_t> notBeforeHostMs,
             InView &out);

} // namespace kx4::nmea
