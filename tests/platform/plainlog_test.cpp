// The operator's notices and warnings read on standard error as their text alone once the
// program's handler is installed; debug lines, the other rooms' and Qt's own keep their category.

#include "platform/logcategory.h"
#include "platform/plainlog.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

namespace {

// The serial and window categories start at info, so their debug lines are off until a filter rule
// enables them. The other two start with every level on.
Q_LOGGING_CATEGORY(serialRoom, "kx4.serial", QtInfoMsg)
Q_LOGGING_CATEGORY(windowRoom, "kx4.window", QtInfoMsg)
Q_LOGGING_CATEGORY(glanceRoom, "kx4.glance")
Q_LOGGING_CATEGORY(qtPart, "qt.widgets.part")

struct LogCase {
    const char *legend;
    std::function<void()> write;
    const char *printed; // the whole of standard error, as a regular expression
};

void PrintTo(const LogCase &c, std::ostream *out)
{
    *out << c.legend;
}

// The name ends in DeathTest so that gtest runs these before other tests, as it does for any suite
// named that way.
class PlainLogDeathTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(PlainLogDeathTest, writesWhatTheOperatorReads)
{
    const LogCase &c = GetParam();
    // Runs in a child process whose whole standard error must match. The variables are unset so
    // that none of the caller's pattern or rules change the output. kx4.serial debug is enabled
    // before the handler is installed, so the serial debug case prints.
    EXPECT_EXIT(
        {
            ::unsetenv("QT_MESSAGE_PATTERN");
            ::unsetenv("QT_LOGGING_RULES");
            ::setenv("QT_FORCE_STDERR_LOGGING", "1", 1);
            QLoggingCategory::setFilterRules(QStringLiteral("kx4.serial.debug=true"));
            kx4::WriteNoticesPlain();
            c.write();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), c.printed);
}

// With QT_MESSAGE_PATTERN set, the handler leaves formatting to Qt's pattern, and the window
// notice prints as "kx4.window|Notice: not recording".
TEST(PlainLogDeathTest, leavesEveryLineToAPatternOfTheOperatorsOwn)
{
    EXPECT_EXIT(
        {
            ::setenv("QT_MESSAGE_PATTERN", "%{category}|%{message}", 1);
            ::setenv("QT_FORCE_STDERR_LOGGING", "1", 1);
            kx4::WriteNoticesPlain();
            qCInfo(windowRoom, "Notice: %s", "not recording");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^kx4\\.window\\|Notice: not recording\n$");
}

// Warnings and notices of the kx4 window, serial and platform categories print as bare text, as
// does a warning with no category. Debug lines, the glance category and Qt's own categories keep
// their "category: " prefix. A debug line of the window category is filtered out, which leaves
// standard error empty.
INSTANTIATE_TEST_SUITE_P(
    Categories, PlainLogDeathTest,
    ::testing::Values(
        LogCase{"platform warning",
                [] { qCWarning(kx4::lcPlatform, "At the process's end, %s: %s", "EWriteError", "Disk full"); },
                "^At the process's end, EWriteError: Disk full\n$"},
        LogCase{"window notice", [] { qCInfo(windowRoom, "Notice: %s", "not recording"); }, "^Notice: not recording\n$"},
        LogCase{"serial warning", [] { qCWarning(serialRoom, "Unhandled EAbort: "); }, "^Unhandled EAbort: \n$"},
        LogCase{"serial debug", [] { qCDebug(serialRoom, "opening /dev/ttyS0 failed"); },
                "^kx4\\.serial: opening /dev/ttyS0 failed\n$"},
        LogCase{"another room's info", [] { qCInfo(glanceRoom, "falls behind"); }, "^kx4\\.glance: falls behind\n$"},
        LogCase{"Qt's own warning", [] { qCWarning(qtPart, "no such part"); }, "^qt\\.widgets\\.part: no such part\n$"},
        LogCase{"a warning of no category", [] { qWarning("bare"); }, "^bare\n$"},
        LogCase{"a debug line at info level is left out", [] { qCDebug(windowRoom, "hidden"); }, "^$"}));

} // namespace
