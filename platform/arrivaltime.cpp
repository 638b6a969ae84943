/*
 * Formats a UTC millisecond count as local clock text by hand. The offset is added first, and
 * floor division splits the local milliseconds into a day number and a position within the day.
 * Small helpers append each field as zero-padded digits. The Full form adds the calendar date
 * through Qt's Julian-day conversion and the offset as ±hh:mm. LocalOffsetAt caches the system
 * offset per thread for one quarter hour of UTC.
 */
#include "platform/arrivaltime.h"

#include <QDate>
#include <QDateTime>

#include <cstdlib>
#include <limits>

namespace kx4 {

namespace {

constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
constexpr qint64 kQuarterMs = 15 * 60 * 1000;
constexpr qint64 kUnixEpochJulianDay = 2440588;

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward negative infinity when b is positive, so times before the epoch land in the
    // previous day: floorDiv(-1, 1000) is -1, and floorDiv(-1000, 1000) is also -1.
    return a >= 0 ? a / b : (a + 1) / b - 1;
}

// Expects a non-negative value and pads to `width` digits without cutting longer numbers, so 7
// with width 2 gives "07".
void appendDigits(QByteArray &out, qint64 value, int width)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < int(sizeof digits));
    for (int pad = width - n; pad > 0; --pad)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

void appendDate(QByteArray &out, qint64 day)
{
    // Julian day 2440588 is 1970-01-01, so day 0 is the epoch's date.
    const QDate date = QDate::fromJulianDay(kUnixEpochJulianDay + day);
    if (date.year() < 0)
        out += '-';
    appendDigits(out, std::abs(date.year()), 4);
    out += '-';
    appendDigits(out, date.month(), 2);
    out += '-';
    appendDigits(out, date.day(), 2);
    out += 'T';
}

void appendOffset(QByteArray &out, int offsetSeconds)
{
    // The offset is cut to whole minutes, and the sign comes from the seconds: -19800 gives
    // "-05:30".
    const int minutes = std::abs(offsetSeconds / 60);
    out += offsetSeconds < 0 ? '-' : '+';
    appendDigits(out, minutes / 60, 2);
    out += ':';
    appendDigits(out, minutes % 60, 2);
}

} // namespace

QByteArray ArrivalText(qint64 ms, int offsetSeconds, ArrivalForm form)
{
    const qint64 local = ms + qint64(offsetSeconds) * 1000;
    // Always in [0, kDayMs): a local value of -1 is day -1 with 86399999 ms, which prints as
    // "23:59:59.999".
    const qint64 inDay = local - floorDiv(local, kDayMs) * kDayMs;
    QByteArray out;
    out.reserve(32);
    if (form == ArrivalForm::Full)
        appendDate(out, floorDiv(local, kDayMs));
    appendDigits(out, inDay / 3'600'000, 2);
    out += ':';
    appendDigits(out, inDay / 60'000 % 60, 2);
    out += ':';
    appendDigits(out, inDay / 1000 % 60, 2);
    out += '.';
    appendDigits(out, inDay % 1000, 3);
    if (form == ArrivalForm::Full)
        appendOffset(out, offsetSeconds);
    return out;
}

int LocalOffsetAt(qint64 ms)
{
    // The minimum value matches no real quarter, so the first call on each thread always converts.
    thread_local qint64 quarter = std::numeric_limits<qint64>::min();
    thread_local int offset = 0;
    const qint64 q = floorDiv(ms, kQuarterMs);
    if (q != quarter) {
        quarter = q;
        // Converts the start of the quarter, so every time within that quarter gets the same
        // answer.
        offset = QDateTime::fromMSecsSinceEpoch(q * kQuarterMs).offsetFromUtc();
    }
    return offset;
}

} // namespace kx4
