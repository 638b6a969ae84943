/*
 * Checks FormatDateTime with two fixed stamp patterns and one pattern of single letters. With
 * FormatSettings::Fallback, the log pattern prints English month abbreviations and colons. With
 * regional settings, it takes its month names and time separator from those settings, and falls
 * back to English where a name is empty or the list ends early. The report pattern prints only
 * digits, '-' and '_', so its text is the same whatever the settings.
 */
#include "platform/datetimeformat.h"

#include <gtest/gtest.h>

using kx4::FormatDateTime;
using kx4::FormatSettings;
using kx4::kLogStampPattern;
using kx4::kReportStampPattern;

namespace {

// Builds a QDateTime in local time from the six fields, so each case reads like the text it
// expects.
QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The legend is printed when a case fails. The pattern is a char16_t pointer, so both u"" literals
// and the named stamp patterns fit.
struct StampCase {
    const char *legend;
    QDateTime at;
    const char16_t *pattern;
    const char *expected;
};

class StampFormat : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampFormat, formatsWithEnglishFallback)
{
    const StampCase &c = GetParam();
    EXPECT_EQ(FormatDateTime(c.pattern, c.at, FormatSettings::Fallback()).toStdString(), c.expected)
        << c.legend;
}

// In the last case a lone d, m, h, n or s prints without padding, so 5 March 07:08:09 becomes "5/3
// 7.8.9". The '/' and '.' there are copied as written.
INSTANTIATE_TEST_SUITE_P(
    Patterns, StampFormat,
    ::testing::Values(
        StampCase{"report stamp, leading zeros", at(2009, 3, 5, 14, 7, 9), kReportStampPattern,
                  "05-03-2009_14-07-09"},
        StampCase{"report stamp, 24-hour clock", at(2009, 12, 1, 17, 30, 0), kReportStampPattern,
                  "01-12-2009_17-30-00"},
        StampCase{"report stamp, midnight", at(2031, 1, 31, 0, 0, 0), kReportStampPattern,
                  "31-01-2031_00-00-00"},
        StampCase{"log stamp, small fields padded", at(2009, 3, 5, 7, 8, 9), kLogStampPattern,
                  "05 Mar 09 @ 07:08:09"},
        StampCase{"log stamp, two-digit year of 2000", at(2000, 12, 24, 23, 59, 59),
                  kLogStampPattern, "24 Dec 00 @ 23:59:59"},
        StampCase{"single letters are unpadded", at(2009, 3, 5, 7, 8, 9), u"d/m h.n.s",
                  "5/3 7.8.9"}));

// June is index 5 of the list, giving "kesä". Every ':' of the log pattern becomes the separator
// '.', so the result is "07.08.09".
TEST(FormatDateTime, usesRegionalMonthNamesAndSeparator)
{
    FormatSettings settings;
    settings.shortMonthNames = QStringList{"tammi", "helmi", "maalis", "huhti", "touko", "kesä",
                                           "heinä", "elo", "syys", "loka", "marras", "joulu"};
    settings.timeSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatDateTime(kLogStampPattern, at(2009, 6, 5, 7, 8, 9), settings),
              QStringLiteral("05 kesä 09 @ 07.08.09"));
}

TEST(FormatDateTime, fallsBackWhereSettingsSupplyNothing)
{
    FormatSettings settings;
    // March is index 2, which exists but is empty, so "Mar" is used. November is index 10, past
    // the end of the three names, so "Nov" is used. Left unset, the separator stays ':'.
    settings.shortMonthNames = QStringList{"", "", ""}; // short list, empty names
    EXPECT_EQ(FormatDateTime(kLogStampPattern, at(2009, 3, 5, 7, 8, 9), settings),
              QStringLiteral("05 Mar 09 @ 07:08:09"));
    EXPECT_EQ(FormatDateTime(kLogStampPattern, at(2009, 11, 5, 7, 8, 9), settings),
              QStringLiteral("05 Nov 09 @ 07:08:09"));
}

TEST(FormatDateTime, reportStampIgnoresRegionalSettings)
{
    FormatSettings odd;
    // Every month name is "x" and the separator is '.', yet the report text still comes out
    // "05-03-2009_14-07-09".
    odd.shortMonthNames = QStringList(12, QStringLiteral("x"));
    odd.timeSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatDateTime(kReportStampPattern, at(2009, 3, 5, 14, 7, 9), odd),
              QStringLiteral("05-03-2009_14-07-09"));
}

} // namespace
