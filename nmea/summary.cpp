/*
 * Gives the JSON name of each enumeration value by indexing a static array with the value's
 * underlying number.
 */
#include "nmea/summary.h"

namespace kx4::nmea {

const char *JsonName(System system)
{
    // Entries follow the enumerators' order, and the underlying number is the index: System::Sbas
    // is 6, which gives "sbas".
    static constexpr const char *kNames[kSystemCount] = {
        "gps", "glonass", "galileo", "beidou", "qzss", "navic", "sbas", "other"};
    return kNames[static_cast<std::size_t>(system)];
}

const char *JsonName(FixKind kind)
{
    // For example, FixKind::RtkFloat is 5, which gives "rtk_float".
    static constexpr const char *kNames[kFixKindCount] = {
        "none", "gps", "dgps", "pps", "rtk_fixed", "rtk_float", "dr", "manual", "simulator",
        "unknown"};
    return kNames[static_cast<std::size_t>(kind)];
}

const char *JsonName(Dimension dimension)
{
    static constexpr const char *kNames[kDimensionCount] = {"none", "2d", "3d", "unknown"};
    return kNames[static_cast<std::size_t>(dimension)];
}

const char *JsonName(UsedSource source)
{
    static constexpr const char *kNames[kUsedSourceCount] = {"gsa", "gns", "gga", "none"};
    return kNames[static_cast<std::size_t>(source)];
}

} // namespace kx4::nmea
