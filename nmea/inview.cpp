/*
 * Builds an epoch's in-view list by merging the satellites of the kept GSV groups, sorted, with
 * each duplicate folded into one entry.
 */
#include "nmea/inview.h"

#include <algorithm>

namespace kx4::nmea {

void UnionOf(std::span<const KeptGroup> groups, std::optional<std::int64_t> notBeforeHostMs,
             InView &out)
{
    // out is reused across calls, and clearing it keeps its capacity.
    out.known = false;
    out.satellites.clear();
    for (const KeptGroup &group : groups) {
        if (notBeforeHostMs && group.hostMs < *notBeforeHostMs)
            continue;
        // The set is known as soon as one group passes the filter, even if that group lists no
        // satellites.
        out.known = true;
        for (const HeardSatellite &heard : group.satellites)
            out.satellites.push_back({heard.satellite, heard.snr, group.hostMs});
    }
    auto &list = out.satellites;
    std::sort(list.begin(), list.end(), [](const InViewSatellite &a, const InViewSatellite &b) {
        if (a.satellite.system != b.satellite.system)
            return a.satellite.system < b.satellite.system;
        return a.satellite.number < b.satellite.number;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // After sorting, duplicates are adjacent. The max keeps a tracked SNR over -1 and keeps
        // the newest host time.
        if (kept > 0 && list[kept - 1].satellite == list[i].satellite) {
            list[kept - 1].snr = std::max(list[kept - 1].snr, list[i].snr);
            list[kept - 1].hostMs = std::max(list[kept - 1].hostMs, list[i].hostMs);
        } else {
            list[kept++] = list[i];
        }
    }
    list.resize(kept);
}

} // namespace kx4::nmea
