#include "platform/regionalsettings.h"

#include <gtest/gtest.h>

TEST(TimeSeparatorOf, findsTheCharacterAfterTheHourField)
{
    EXPECT_EQ(TimeSeparatorOf(u"HH:mm:ss"), QLatin1Char(':'));
    EXPECT_EQ(TimeSeparatorOf(u"H.mm"), QLatin1Char('.'));
    EXPECT_EQ(TimeSeparatorOf(u"h:mm AP"), QLatin1Char(':'));
    EXPECT_TRUE(TimeSeparatorOf(u"mm").isNull());
    EXPECT_TRUE(TimeSeparatorOf(u"HHmm").isNull());
}

TEST(ReadRegionalSettings, readsMonthNamesOfTheLocale)
{
    const FormatSettings german = ReadRegionalSettings(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(german.shortMonthNames.size(), 12);
    EXPECT_TRUE(german.MonthName(3).startsWith(QStringLiteral("Mär"))) << german.MonthName(3).toStdString();
    EXPECT_EQ(german.TimeSeparator(), QLatin1Char(':'));

    const FormatSettings english = ReadRegionalSettings(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(english.MonthName(1), QStringLiteral("Jan"));
}
