#pragma once
// The stamp a stamped recording puts before each line: YYYY-MM-DDTHH:MM:SS.mmm, then Z or a
// ±HH:MM offset, then one space. Only its form is checked.

#include <cstddef>
#include <string_view>

namespace kx4::nmea {

// The stamp's length with its space (30 or 25), or 0 when text does not begin with one.
std::size_t StampLength(std::string_view text);

} // namespace kx4::nmea
