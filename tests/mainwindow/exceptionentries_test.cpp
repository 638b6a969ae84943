// The exception log's entries on an in-memory view, no window: three lines in the view's
// encoding, the stamp with the regional month name and time separator, notices of the same
// shape, and entries that still go into a full view.

#include "mainwindow/exceptionlog.h"

#include "platform/clock.h"
#include "platform/exceptions.h"
#include "receiver/memorylines.h"

#include <gtest/gtest.h>

using kx4::EComPort;
using kx4::EOutOfResources;
using kx4::ExceptionLog;
using kx4::FixedClock;
using kx4::MemoryLines;

namespace {

// One locale and instant, with the exact bytes the view must hold once a single entry was logged;
// the legend names the generated test.
struct EntryCase {
    const char *legend;
    QLocale locale;
    QDateTime at;
    std::string expected;
};

class Entry : public testing::TestWithParam<EntryCase> {};

// An entry is three CRLF-ended lines: the stamp as day, month name, two-digit year, " @ " and the
// time, then the exception's class name, then its message with " (win error code: N)" added from
// the code given to EComPort.
TEST_P(Entry, isStampClassAndMessageInTheViewsEncoding)
{
    MemoryLines view;
    FixedClock clock(GetParam().at);
    ExceptionLog log(view, clock, GetParam().locale);
    log.Log(EComPort("Unable to open com port /dev/tty\xc3\xa9", 2));
    // Bytes rather than lines are compared, so the line ends and the converted characters are both
    // checked exactly.
    EXPECT_EQ(view.Bytes(), GetParam().expected);
}

// In the Russian case the month comes out in English, since the view's encoding cannot show that
// locale's month name; the French name keeps its accented letter in the view's encoding.
INSTANTIATE_TEST_SUITE_P(
    Locales, Entry,
    testing::Values(
        EntryCase{"English_leading_zeros", QLocale(QLocale::English, QLocale::UnitedKingdom),
                  QDateTime(QDate(2009, 3, 5), QTime(7, 8, 9)),
                  "05 Mar 09 @ 07:08:09\r\nEComPort\r\nUnable to open com port /dev/tty\xe9 (win error code: 2)\r\n"},
        EntryCase{"French_month_name_in_Latin_1", QLocale(QLocale::French, QLocale::France),
                  QDateTime(QDate(2026, 12, 16), QTime(8, 12, 5)),
                  "16 d\xe9" "c. 26 @ 08:12:05\r\nEComPort\r\nUnable to open com port /dev/tty\xe9 (win error code: 2)\r\n"},
        EntryCase{"Russian_month_the_view_cannot_show", QLocale(QLocale::Russian, QLocale::Russia),
                  QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59)),
                  "16 Dec 26 @ 23:59:59\r\nEComPort\r\nUnable to open com port /dev/tty\xe9 (win error code: 2)\r\n"}),
    [](const testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.legend); });

// The log is built with the English locale, yet after UseRegionalSettings the French month name
// appears; Note writes the same three-line shape from its source and message.
TEST(ExceptionLog, regionalSettingsAreReadAgainWhenTold)
{
    MemoryLines view;
    FixedClock clock(QDateTime(QDate(2026, 12, 16), QTime(8, 12, 5)));
    ExceptionLog log(view, clock, QLocale(QLocale::English, QLocale::UnitedKingdom));
    log.UseRegionalSettings(QLocale(QLocale::French, QLocale::France));
    log.Note("TComPort", "Connection to the port was restored");
    EXPECT_EQ(view.Bytes(), "16 d\xe9" "c. 26 @ 08:12:05\r\nTComPort\r\nConnection to the port was restored\r\n");
}

// With 10 as the view's size, "12345678" leaves no room for "x", yet the log's three lines still
// go in after it.
TEST(ExceptionLog, entriesGoIntoAFullViewsReserve)
{
    MemoryLines view(10);
    FixedClock clock(QDateTime(QDate(2009, 3, 5), QTime(7, 8, 9)));
    ExceptionLog log(view, clock, QLocale(QLocale::English, QLocale::UnitedKingdom));
    view.Add("12345678");
    EXPECT_THROW(view.Add("x"), EOutOfResources);
    log.Log(EOutOfResources("RichEdit line insertion error"));
    EXPECT_EQ(view.Bytes(), "12345678\r\n05 Mar 09 @ 07:08:09\r\nEOutOfResources\r\nRichEdit line insertion error\r\n");
}

} // namespace
