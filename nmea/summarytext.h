#pragma once
// The summary for people: one figure group a line, the same numbers as the JSON.

#include "nmea/summary.h"

#include <string>

namespace kx4::nmea {

// The lines, each ending in a newline, UTF-8.
std::string SummaryText(const Summary &summary);

} // namespace kx4::nmea
