#include "platform/arrivaltime.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Both forms of the same instants, in zones east and west, before the epoch and long ago.
TEST(ArrivalTime, textsShowTheLocalTime)
{
    const struct {
        qint64 ms;
        int offsetSeconds;
        const char *clock, *full;
    } cases[] = {
        {0, 0, "00:00:00.000", "1970-01-01T00:00:00.000+00:00"},
        {1797512829123, 3600, "14:07:09.123", "2026-12-17T14:07:09.123+01:00"},
        {-1, 0, "23:59:59.999", "1969-12-31T23:59:59.999+00:00"},
        {1801457999999, -(5 * 3600 + 1800), "23:29:59.999", "2027-01-31T23:29:59.999-05:30"}, // the day before
        {1772680803040, 5 * 3600 + 45 * 60, "09:05:03.040", "2026-03-05T09:05:03.040+05:45"},
        {-30628713599993, 0, "00:00:00.007", "0999-06-01T00:00:00.007+00:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(kx4::ArrivalText(c.ms, c.offsetSeconds, kx4::ArrivalForm::Clock).toStdString(), c.clock) << c.ms;
        EXPECT_EQ(kx4::ArrivalText(c.ms, c.offsetSeconds, kx4::ArrivalForm::Full).toStdString(), c.full) << c.ms;
    }
}

// The offset kept for a quarter hour is the zone's, also right before and after its changes.
TEST(ArrivalTime, localOffsetIsTheSystemZones)
{
    std::vector<qint64> stamps{0, -1, 1797512829123};
    const auto changes = QTimeZone::systemTimeZone().transitions(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                                                                 QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
    for (const QTimeZone::OffsetData &change : changes)
        for (const qint64 delta : {-900'001, -1, 0, 1, 899'999})
            stamps.push_back(change.atUtc.toMSecsSinceEpoch() + delta);
    for (const qint64 ms : stamps)
        EXPECT_EQ(kx4::LocalOffsetAt(ms), QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) << ms;
}

} // namespace
