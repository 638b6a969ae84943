#pragma once
// The summary as one JSON object (schema kx4-nmea-summary/1): every key present, floats in
// the shortest form that reads back as the same double, types sorted by byte value.

#include "nmea/summary.h"

#include <string>

namespace kx4::nmea {

// The object and a newline, UTF-8.
std::string SummaryJson(const Summary &summary);

} // namespace kx4::nmea
