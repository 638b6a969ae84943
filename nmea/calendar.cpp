/*
 * Converts between day counts from 1970-01-01 and proleptic Gregorian dates, checks dates, and
 * prints dates and times of day. Floor division keeps negative days and milliseconds on the right
 * day.
 */
#include "nmea/calendar.h"

#include <cstdio>

namespace kx4::nmea {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Truncating division rounds toward zero, so one is taken off for a negative a with a
    // remainder: FloorDiv(-1, 400) is -1, not 0.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The proleptic Gregorian calendar counted in 400-year eras of 146097 days.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    // Years are counted from March, so the leap day falls at their end. For 1970-01-01: year 1969,
    // era 4, yearOfEra 369, dayOfYear 306, dayOfEra 134685+92-3+306 = 135080, and 4*146097+135080
    // = 719468, so the subtraction makes that date day 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

namespace {

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil CivilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp counts months from March: 0 is March, and 10 and 11 are January and February, which
    // belong to the next civil year.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsLeap(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

bool IsCalendarDate(std::int64_t year, int month, int day)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    // February gains a day in leap years: 2000 is a leap year, 1900 is not.
    const int last = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    return day <= last;
}

std::string DateText(std::int64_t days)
{
    const Civil c = CivilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(c.year), c.month,
                  c.day);
    return text;
}

std::string TimeText(std::int64_t ms, bool withMillis)
{
    // An ms of -1 gives ofDay 86399999, printed as 23:59:59.999, the last millisecond of the
    // previous day.
    const std::int64_t ofDay = ms - FloorDiv(ms, kDayMs) * kDayMs;
    const auto seconds = ofDay / 1000;
    char text[32];
    if (withMillis)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", int(seconds / 3600),
                      int(seconds / 60 % 60), int(seconds % 60), int(ofDay % 1000));
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(seconds / 3600),
                      int(seconds / 60 % 60), int(seconds % 60));
    return text;
}

std::string UtcText(std::int64_t utcMs)
{
    return DateText(FloorDiv(utcMs, kDayMs)) + "T" + TimeText(utcMs, true) + "Z";
}

} // namespace kx4::nmea
