#pragma once
// Which satellite an ID in a GSA or GSV names: the pair (system, number), found from the
// sentence's system hint (a system ID, a talker of one system, or the old unified numbering).

#include "nmea/summary.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kx4::nmea {

inline constexpr std::int64_t kMaxSatelliteId = 999;

struct Satellite {
    System system = System::Other;
    std::int64_t number = 0;
    friend bool operator==(const Satellite &, const Satellite &) = default;
};

// Either one system (the ID is brought into that system's own numbering) or the range table.
struct SystemHint {
    std::optional<System> fixed;
};

SystemHint TalkerHint(std::string_view talker);
// A GSA's system ID: 1 means the range table, 2 to 6 one system; another value says nothing.
std::optional<SystemHint> SystemIdHint(std::int64_t systemId);
// id is 1 to 999.
Satellite SatelliteOf(SystemHint hint, std::int64_t id);

// A set of satellites, one bit per (system, number).
class SatelliteSet final {
public:
    void Insert(Satellite satellite) { bits_[Index(satellite.system)].set(Number(satellite)); }
    bool Contains(Satellite satellite) const
    {
        return bits_[Index(satellite.system)].test(Number(satellite));
    }
    std::int64_t Count() const;
    std::int64_t Count(System system) const
    {
        return static_cast<std::int64_t>(bits_[Index(system)].count());
    }

private:
    static std::size_t Index(System system) { return static_cast<std::size_t>(system); }
    static std::size_t Number(Satellite satellite)
    {
        return static_cast<std::size_t>(satellite.number);
    }
    std::array<std::bitset<kMaxSatelliteId + 1>, kSystemCount> bits_{};
};

} // namespace kx4::nmea
