#pragma once
// Civil dates and times of day as the figures print them. Days count from 1970-01-01, times
// are milliseconds; both may be negative (a time line set back before its start).

#include <cstdint>
#include <string>

namespace kx4::nmea {

inline constexpr std::int64_t kDayMs = 86'400'000;

std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
bool IsCalendarDate(std::int64_t year, int month, int day);
// floor(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);

std::string DateText(std::int64_t days);                 // YYYY-MM-DD
std::string TimeText(std::int64_t ms, bool withMillis);  // HH:MM:SS[.mmm] of the day of ms
std::string UtcText(std::int64_t utcMs);                  // YYYY-MM-DDTHH:MM:SS.mmmZ

} // namespace kx4::nmea
