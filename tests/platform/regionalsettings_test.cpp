/*
 * Checks the locale helpers: TimeSeparatorOf finds the separator in a time pattern,
 * ReadRegionalSettings reads a locale's month names and time separator into a FormatSettings, and
 * ViewBytes turns text into the view's one-byte encoding. The stamp test chains
 * ReadRegionalSettings, FormatDateTime with kLogStampPattern and ViewBytes, so a month name the
 * view cannot show comes out in English.
 */
#include "platform/regionalsettings.h"
#include "platform/viewtext.h"

#include <gtest/gtest.h>

using kx4::FormatDateTime;
using kx4::FormatSettings;
using kx4::ReadRegionalSettings;
using kx4::TimeSeparatorOf;
using kx4::ViewBytes;
using kx4::ViewBytesOfUtf8;
using kx4::ViewCanShow;
using kx4::kLogStampPattern;

TEST(TimeSeparatorOf, findsTheCharacterAfterTheHourField)
{
    EXPECT_EQ(TimeSeparatorOf(u"HH:mm:ss"), QLatin1Char(':'));
    EXPECT_EQ(TimeSeparatorOf(u"H.mm"), QLatin1Char('.'));
    EXPECT_EQ(TimeSeparatorOf(u"h:mm AP"), QLatin1Char(':'));
    // A pattern with no hour field gives a null character.
    EXPECT_TRUE(TimeSeparatorOf(u"mm").isNull());
    // The character after the hour field here is a minute letter, not a separator, so the result
    // is null.
    EXPECT_TRUE(TimeSeparatorOf(u"HHmm").isNull());
}

TEST(ReadRegionalSettings, readsMonthNamesOfTheLocale)
{
    const FormatSettings german = ReadRegionalSettings(QLocale(QLocale::German, QLocale::Germany));
    // Asserted first so the month lookups below stop on a short list instead of indexing past it.
    ASSERT_EQ(german.shortMonthNames.size(), 12);
    // MonthName counts from 1; only the start is compared, and the actual name is printed on
    // failure.
    EXPECT_TRUE(german.MonthName(3).startsWith(QStringLiteral("Mär"))) << german.MonthName(3).toStdString();
    EXPECT_EQ(german.TimeSeparator(), QLatin1Char(':'));

    const FormatSettings english = ReadRegionalSettings(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(english.MonthName(1), QStringLiteral("Jan"));
}

// Stamps are written in the view's encoding: a French "déc." is one byte per character there,
// and a name the view cannot show at all falls back to the English one.
TEST(ReadRegionalSettings, logStampsAreInTheViewsEncodingWithEnglishForWhatItCannotShow)
{
    const QDateTime december(QDate(2026, 12, 16), QTime(8, 12, 5));
    const auto stamp = [&december](const QLocale &locale) {
        return ViewBytes(FormatDateTime(kLogStampPattern, december, ReadRegionalSettings(locale)));
    };
    EXPECT_EQ(stamp(QLocale(QLocale::French)), "16 d\xe9" "c. 26 @ 08:12:05");
    // The Cyrillic month name cannot be shown, so FormatSettings already holds the English one, as
    // the check below confirms.
    EXPECT_EQ(stamp(QLocale(QLocale::Russian)), "16 Dec 26 @ 08:12:05");
    EXPECT_EQ(stamp(QLocale(QLocale::Greek)), "16 Dec 26 @ 08:12:05");

    const FormatSettings russian = ReadRegionalSettings(QLocale(QLocale::Russian));
    EXPECT_EQ(russian.MonthName(12), QStringLiteral("Dec"));
    EXPECT_EQ(ReadRegionalSettings(QLocale(QLocale::French)).MonthName(2), QStringLiteral("févr."));
}

TEST(ViewBytes, latin1ByteForByteAndAQuestionMarkForWhatItCannotHold)
{
    EXPECT_EQ(ViewBytes(QStringLiteral("déc. ü")), "d\xe9" "c. \xfc");
    EXPECT_EQ(ViewBytesOfUtf8("/dev/tty\xc3\xa9"), "/dev/tty\xe9");
    // Each character outside the encoding becomes one '?'.
    EXPECT_EQ(ViewBytes(QStringLiteral("дек")), "???");
    EXPECT_TRUE(ViewCanShow(u"déc."));
    EXPECT_FALSE(ViewCanShow(u"дек."));
}
