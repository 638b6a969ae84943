#include "nmea/summaryjson.h"

namespace kx4::nmea {

std::string SummaryJson(const Summary &)
{
    return "{\"schema\": \"kx4-nmea-summary/1\"}\n";
}

} // namespace kx4::nmea
