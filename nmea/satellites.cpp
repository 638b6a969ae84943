/*
 * Maps a satellite ID from a GSA or GSV to a (system, number) pair. TalkerHint and SystemIdHint
 * turn a talker or a GSA system ID into a SystemHint. SatelliteOf then either brings the ID into
 * the one fixed system's numbering through kOwnRanges, or looks it up in the unified
 * kUnifiedRanges. SatelliteSet::Count sums the set bits over every system.
 */
#include "nmea/satellites.h"

#include <array>

namespace kx4::nmea {

namespace {

struct TalkerSystem {
    std::string_view talker;
    System system;
};

// Talkers that name a single system; any other talker gets an empty hint and so the range table.
constexpr std::array<TalkerSystem, 7> kFixedTalkers{{
    {"GL", System::Glonass},
    {"GA", System::Galileo},
    {"GB", System::BeiDou},
    {"BD", System::BeiDou},
    {"GQ", System::Qzss},
    {"QZ", System::Qzss},
    {"GI", System::NavIc},
}};

// The system ID of a GSA, from 2 on (1 is the range table).
constexpr std::array<System, 5> kSystemIds{
    System::Glonass, System::Galileo, System::BeiDou, System::Qzss, System::NavIc};

struct IdRange {
    std::int64_t first;
    std::int64_t last;
    System system;
    std::int64_t offset; // number = ID + offset
};

// The ranges do not overlap, so the first match is the only one. For example, ID 33 becomes SBAS
// 120, and IDs 97 to 119 match nothing.
constexpr std::array<IdRange, 8> kUnifiedRanges{{
    {1, 32, System::Gps, 0},
    {33, 64, System::Sbas, 87},
    {65, 96, System::Glonass, -64},
    {120, 158, System::Sbas, 0},
    {193, 200, System::Qzss, -192},
    {201, 263, System::BeiDou, -200},
    {301, 336, System::Galileo, -300},
    {401, 463, System::BeiDou, -400},
}};

// Under one system, IDs of the unified numbering are brought into the system's own.
constexpr std::array<IdRange, 5> kOwnRanges{{
    {65, 96, System::Glonass, -64},
    {301, 336, System::Galileo, -300},
    {201, 263, System::BeiDou, -200},
    {401, 463, System::BeiDou, -400},
    {193, 202, System::Qzss, -192},
}};

} // namespace

SystemHint TalkerHint(std::string_view talker)
{
    for (const TalkerSystem &entry : kFixedTalkers)
        if (entry.talker == talker)
            return {entry.system};
    return {};
}

std::optional<SystemHint> SystemIdHint(std::int64_t systemId)
{
    // 1 gives an empty hint, which selects the range table; nullopt instead tells the caller the
    // ID says nothing.
    if (systemId == 1)
        return SystemHint{};
    if (systemId >= 2 && systemId <= 6)
        return SystemHint{kSystemIds[static_cast<std::size_t>(systemId - 2)]};
    return std::nullopt;
}

Satellite SatelliteOf(SystemHint hint, std::int64_t id)
{
    // Only the fixed system's own entries are tried: under Glonass, ID 70 becomes 6, while ID 5
    // stays 5. Systems without an entry, such as GPS, keep the ID as it is.
    if (hint.fixed) {
        for (const IdRange &range : kOwnRanges)
            if (range.system == *hint.fixed && id >= range.first && id <= range.last)
                return {range.system, id + range.offset};
        return {*hint.fixed, id};
    }
    for (const IdRange &range : kUnifiedRanges)
        if (id >= range.first && id <= range.last)
            return {range.system, id + range.offset};
    // An ID outside every range keeps its value under System::Other.
    return {System::Other, id};
}

std::int64_t SatelliteSet::Count() const
{
    std::int64_t count = 0;
    for (const auto &bits : bits_)
        count += static_cast<std::int64_t>(bits.count());
    return count;
}

} // namespace kx4::nmea
