// What is registered to be released at the process's end is released however the process ends
// that it lives through, once, newest first; what was unregistered first is not.

#include "platform/exceptions.h"
#include "platform/processend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <thread>

using kx4::AtProcessEnd;
using kx4::EWriteError;
using kx4::RunProcessEndReleases;

namespace {

void say(const char *text)
{
    std::fputs(text, stderr); // unbuffered: quick_exit and abort flush nothing
}

struct EndCase {
    const char *legend;
    std::function<void()> end;
    std::function<bool(int)> status;
    const char *printed; // what the releases write, then what the end does
};

void PrintTo(const EndCase &c, std::ostream *out)
{
    *out << c.legend;
}

class ProcessEndDeathTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProcessEndDeathTest, runsEveryReleaseStillRegisteredNewestFirst)
{
    const EndCase &c = GetParam();
    EXPECT_EXIT(
        {
            AtProcessEnd port([] { say("port closed\n"); });
            AtProcessEnd record([] { say("record flushed\n"); });
            { const AtProcessEnd closedBefore([] { say("closed twice\n"); }); }
            c.end();
        },
        c.status, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessEndDeathTest, ::testing::Values(
    EndCase{"exit(1), as Qt's X11 platform ends on a lost display", [] { std::exit(1); },
            ::testing::ExitedWithCode(1), "^record flushed\nport closed\n$"},
    EndCase{"quick_exit", [] { std::quick_exit(3); }, ::testing::ExitedWithCode(3),
            "^record flushed\nport closed\n$"},
    // From a thread of its own: the test's own frame would catch it.
    EndCase{"std::bad_alloc escapes", [] { std::thread([] { throw std::bad_alloc(); }).join(); },
            ::testing::KilledBySignal(SIGABRT), "^record flushed\nport closed\nterminate called"},
    EndCase{"std::terminate", [] { std::terminate(); }, ::testing::KilledBySignal(SIGABRT),
            "^record flushed\nport closed\nterminate called"}));

TEST(ProcessEndDeathTest, aFailingReleaseIsLoggedAndTheNextRuns)
{
    EXPECT_EXIT(
        {
            AtProcessEnd port([] { say("port closed\n"); });
            AtProcessEnd failing([] { throw EWriteError("Failed to Save Stream"); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "EWriteError: Failed to Save Stream\nport closed\n$");
}

TEST(ProcessEnd, aReleaseRunsOnceAndNotAfterItsRegistrationIsGone)
{
    int closed = 0;
    {
        const AtProcessEnd port([&closed] { ++closed; });
        RunProcessEndReleases();
        RunProcessEndReleases();
    }
    RunProcessEndReleases();
    EXPECT_EQ(closed, 1);
}

} // namespace
