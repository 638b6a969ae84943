/*
 * Turns single NMEA field texts into typed values, each parser returning nullopt unless the text
 * has exactly the expected form. The helpers in the unnamed namespace split the work: AllDigits
 * and IsUnsignedDecimal check the form first, and only then do DigitsValue or ReadDouble convert,
 * so the converters never see a character they do not expect. Dates are checked with the calendar
 * helpers and returned as day numbers from DaysFromCivil.
 */
#include "nmea/fieldvalues.h"

#include "nmea/calendar.h"

#include <charconv>
#include <limits>

namespace kx4::nmea {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    for (const char c : text)
        if (!IsDigit(c))
            return false;
    // An empty text has no digits, so an empty field reads as absent rather than as zero.
    return !text.empty();
}

std::int64_t DigitsValue(std::string_view digits)
{
    std::int64_t value = 0;
    for (const char c : digits) {
        // Checked before the multiply, so the value never overflows: once one more digit could
        // pass the int64 maximum, the result saturates at that maximum.
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            return std::numeric_limits<std::int64_t>::max();
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsUnsignedDecimal(std::string_view text)
{
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (IsDigit(c))
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // At least one digit is required, so "" and "." are rejected while "5." and ".5" pass.
    return digit;
}

double ReadDouble(std::string_view text)
{
    double value = 0;
    // The caller has already checked the form, so the result of from_chars is not examined, and
    // value stays 0 if nothing converts.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

std::optional<std::int64_t> Integer(std::string_view field)
{
    if (!AllDigits(field))
        return std::nullopt;
    return DigitsValue(field);
}

std::optional<double> Decimal(std::string_view field)
{
    // Only one leading minus is stripped for the form check, and the whole field, sign included,
    // is then converted.
    const std::string_view unsignedPart = field.starts_with('-') ? field.substr(1) : field;
    if (!IsUnsignedDecimal(unsignedPart))
        return std::nullopt;
    return ReadDouble(field);
}

std::optional<std::int64_t> TimeOfDayMs(std::string_view field)
{
    if (field.size() < 6 || !AllDigits(field.substr(0, 6)))
        return std::nullopt;
    std::int64_t ms = 0;
    if (field.size() > 6) {
        // substr(7) is the text after the '.' at index 6, so "123519." leaves an empty fraction,
        // which AllDigits rejects.
        const std::string_view fraction = field.substr(7);
        if (field[6] != '.' || !AllDigits(fraction))
            return std::nullopt;
        // Three fraction digits are read, and short fractions are padded with zeros: ".5" gives
        // 500 ms and ".12345" gives 123 ms.
        for (std::size_t i = 0; i < 3; ++i)
            ms = ms * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    const std::int64_t hh = DigitsValue(field.substr(0, 2));
    const std::int64_t mm = DigitsValue(field.substr(2, 2));
    const std::int64_t ss = DigitsValue(field.substr(4, 2));
    // ss may be 60, so "235960" is accepted and gives 86 400 000 ms.
    if (hh > 23 || mm > 59 || ss > 60)
        return std::nullopt;
    // For example, "123519.25" gives (12*60+35)*60+19 = 45 319 s, which is 45 319 250 ms.
    return ((hh * 60 + mm) * 60 + ss) * 1000 + ms;
}

std::optional<std::int64_t> ShortDate(std::string_view field)
{
    if (field.size() != 6 || !AllDigits(field))
        return std::nullopt;
    const int day = static_cast<int>(DigitsValue(field.substr(0, 2)));
    const int month = static_cast<int>(DigitsValue(field.substr(2, 2)));
    const std::int64_t yy = DigitsValue(field.substr(4, 2));
    // Two-digit years pivot at 80: "150724" is 2024-07-15 and "010199" is 1999-01-01.
    const std::int64_t year = yy < 80 ? 2000 + yy : 1900 + yy;
    if (!IsCalendarDate(year, month, day))
        return std::nullopt;
    return DaysFromCivil(year, month, day);
}

std::optional<std::int64_t> FullDate(std::string_view day, std::string_view month,
                                     std::string_view year)
{
    // The day and month may be one or two digits, but the year must be exactly four.
    if (year.size() != 4 || !AllDigits(year) || !AllDigits(day) || !AllDigits(month) ||
        day.size() > 2 || month.size() > 2)
        return std::nullopt;
    const std::int64_t y = DigitsValue(year);
    const int m = static_cast<int>(DigitsValue(month));
    const int d = static_cast<int>(DigitsValue(day));
    if (!IsCalendarDate(y, m, d))
        return std::nullopt;
    return DaysFromCivil(y, m, d);
}

std::optional<double> Coordinate(std::string_view value, std::string_view hemisphere,
                                 char positive, char negative)
{
    if (hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative) ||
        !IsUnsignedDecimal(value))
        return std::nullopt;
    const std::size_t point = value.find('.');
    const std::size_t integerDigits = point == std::string_view::npos ? value.size() : point;
    // The last two digits before the point are minutes and the rest are degrees: "4807.038" splits
    // into "48" and "07.038", giving 48 + 7.038/60 ≈ 48.1173. With two or fewer integer digits the
    // whole value is minutes and the degrees are 0.
    const std::size_t minutesFrom = integerDigits > 2 ? integerDigits - 2 : 0;
    const double degrees = minutesFrom > 0 ? ReadDouble(value.substr(0, minutesFrom)) : 0.0;
    const std::string_view minutesText = value.substr(minutesFrom);
    const double minutes = minutesText == "." ? 0.0 : ReadDouble(minutesText);
    const double result = degrees + minutes / 60.0;
    return hemisphere[0] == negative ? -result : result;
}

std::optional<double> Dop(std::string_view field)
{
    const std::optional<double> value = Decimal(field);
    // The negated comparison also rejects NaN, and 0, 90 and the 99.99 placeholder all fall
    // outside the open interval.
    if (!value || !(*value > 0.0 && *value < 90.0))
        return std::nullopt;
    return value;
}

} // namespace kx4::nmea
