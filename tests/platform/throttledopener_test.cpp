// At most one report handed to the desktop every five seconds, however fast they are saved.

#include "platform/throttledopener.h"

#include <gtest/gtest.h>

#include <vector>

using kx4::ShellOpener;
using kx4::ThrottledOpener;

namespace {

// Records each file it is asked to open, in order, so the test can compare them with the expected
// list.
class Counting final : public ShellOpener {
public:
    void Open(const QString &file, const QString &) override { opened.push_back(file); }
    std::vector<QString> opened;
};

struct ThrottleCase {
    const char *legend;
    // Request times on the injected clock; each request's file is named by its time.
    std::vector<qint64> requestsAt; // milliseconds
    std::vector<qint64> openedAt;
};

class Throttle : public testing::TestWithParam<ThrottleCase> {};

TEST_P(Throttle, opensOnlyRequestsFiveSecondsAfterTheLastOpened)
{
    Counting inner;
    qint64 now = 0;
    // The clock reads `now` by reference, so each Open sees the time set just before it.
    ThrottledOpener opener(inner, [&now] { return now; });
    for (qint64 at : GetParam().requestsAt) {
        now = at;
        opener.Open(QString::number(at), QString());
    }
    std::vector<QString> expected;
    for (qint64 at : GetParam().openedAt)
        expected.push_back(QString::number(at));
    EXPECT_EQ(inner.opened, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Throttle,
    testing::Values(ThrottleCase{"the_first_always", {123}, {123}},
                    ThrottleCase{"two_a_second", {0, 500, 1000, 4999, 5000, 5500, 10000}, {0, 5000, 10000}},
                    ThrottleCase{"dropped_ones_do_not_restart_the_interval", {0, 4000, 8000, 9000}, {0, 8000}},
                    ThrottleCase{"slower_than_the_interval", {0, 6000, 12001}, {0, 6000, 12001}}),
    [](const testing::TestParamInfo<ThrottleCase> &info) { return std::string(info.param.legend); });

} // namespace
