// The order of reports told from their names: within a second by suffix, across seconds, days
// and years by the stamp, each kind apart.

#include "tests/support/reportorder.h"

#include "tests/support/legendname.h"

#include <gtest/gtest.h>

namespace {

// One case: names in whatever order a folder lists them, the kind to ask for, and the exact list
// ReportsOfKind must return. The legend becomes the test's name.
struct OrderCase {
    const char *legend;
    QStringList names; // as a folder lists them
    const char *kind;
    QStringList expected;
};

class ReportOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(ReportOrder, ordersReportsAsWritten)
{
    // One equality checks both the order and which names were left out.
    EXPECT_EQ(ReportsOfKind(GetParam().names, QString::fromLatin1(GetParam().kind)),
              GetParam().expected);
}

// "suffix ten after two" catches a text sort, where "_10" precedes "_2". The year case is listed
// out of order on purpose. The last case drops "Report.csv", which has no stamp. It drops the
// ".part" name because the pattern is anchored at the end, and "notes.csv" because it lacks the
// prefix. It also drops "32-13-2009", which matches the pattern but gives an invalid date.
INSTANTIATE_TEST_SUITE_P(
    Names, ReportOrder,
    testing::Values(
        OrderCase{"suffix ten after two",
                  {"Report05-03-2009_14-07-09_10.csv", "Report05-03-2009_14-07-09_2.csv",
                   "Report05-03-2009_14-07-09.csv"},
                  "csv",
                  {"Report05-03-2009_14-07-09.csv", "Report05-03-2009_14-07-09_2.csv",
                   "Report05-03-2009_14-07-09_10.csv"}},
        OrderCase{"a new second's first report after the old second's suffixes",
                  {"Report05-03-2009_14-07-10.csv", "Report05-03-2009_14-07-09_57.csv"},
                  "csv",
                  {"Report05-03-2009_14-07-09_57.csv", "Report05-03-2009_14-07-10.csv"}},
        OrderCase{"across a day and a year, which names alone sort wrongly",
                  {"Report01-01-2027_00-00-00.txt", "Report31-12-2026_23-59-59.txt",
                   "Report02-12-2026_10-00-00.txt"},
                  "txt",
                  {"Report02-12-2026_10-00-00.txt", "Report31-12-2026_23-59-59.txt",
                   "Report01-01-2027_00-00-00.txt"}},
        OrderCase{"only the kind asked for",
                  {"Report05-03-2009_14-07-09_2.txt", "Report05-03-2009_14-07-09.csv",
                   "Report05-03-2009_14-07-09.txt"},
                  "txt",
                  {"Report05-03-2009_14-07-09.txt", "Report05-03-2009_14-07-09_2.txt"}},
        OrderCase{"names that are no report's left out",
                  {"Report.csv", "Report05-03-2009_14-07-09.csv.part", "notes.csv",
                   "Report32-13-2009_14-07-09.csv", "Report05-03-2009_14-07-09.csv"},
                  "csv",
                  {"Report05-03-2009_14-07-09.csv"}}),
    [](const testing::TestParamInfo<OrderCase> &info) { return LegendName(info.param.legend); });

} // namespace
