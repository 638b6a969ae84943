#pragma once
// What one field (or a few) of a sentence says: integers, decimals, times, dates, coordinates
// and DOPs, each absent when the bytes do not have exactly that form.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kx4::nmea {

// One or more ASCII digits; values beyond 18 digits saturate.
std::optional<std::int64_t> Integer(std::string_view field);
// An optional '-', digits with at most one '.', at least one digit.
std::optional<double> Decimal(std::string_view field);
// hhmmss[.f…] with hh <= 23, mm <= 59, ss <= 60: milliseconds of the day (three fraction
// digits, further ones ignored).
std::optional<std::int64_t> TimeOfDayMs(std::string_view field);
// ddmmyy (year 2000 + yy below 80, else 1900 + yy): days since 1970-01-01.
std::optional<std::int64_t> ShortDate(std::string_view field);
// Day, month and four-digit year in three fields: days since 1970-01-01.
std::optional<std::int64_t> FullDate(std::string_view day, std::string_view month,
                                     std::string_view year);
// D…DMM.m… with its hemisphere: degrees, negative for the negative hemisphere.
std::optional<double> Coordinate(std::string_view value, std::string_view hemisphere,
                                 char positive, char negative);
// A decimal strictly between 0 and 90; receivers send 99.99, 99.00 or 0.00 for "no value".
std::optional<double> Dop(std::string_view field);

} // namespace kx4::nmea
