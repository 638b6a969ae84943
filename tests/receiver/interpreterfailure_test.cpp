// Failures met while interpreting go to the failure handler; the walk goes on with the next
// byte and the state is left as the rules give it, so the following line appears normally.

#include "receiverharness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kx4::MemoryLines;
using kx4::ReportKind;

namespace {

const std::string kRefused = "EOutOfResources: RichEdit line insertion error";

struct FailureCase {
    const char *legend;
    QString reportSubfolder; // a folder that does not exist makes every save fail
    std::size_t capacity;
    std::string input;
    std::vector<std::string> view; // after the input and then "next\r\n"
    std::vector<std::string> failures;
    std::size_t opens;
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.legend;
}

class InterpretFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InterpretFailure, goesToHandlerAndWalkGoesOn)
{
    const FailureCase &c = GetParam();
    ReceiverHarness h(c.reportSubfolder);
    h.view.SetCapacity(c.capacity);
    h.Feed(c.input);

    EXPECT_EQ(h.failures.entries, c.failures);
    EXPECT_EQ(h.opener.requests.size(), c.opens);
    EXPECT_EQ(h.interpreter.State().lineLength, 0);
    EXPECT_EQ(h.interpreter.State().tildeCount + h.interpreter.State().starCount + h.interpreter.State().caretCount, 0);

    h.view.SetCapacity(MemoryLines::kUnlimited);
    h.Feed("next\r\n");
    EXPECT_EQ(h.view.Lines(), c.view);
}

const std::string k204(204, 'y');

INSTANTIATE_TEST_SUITE_P(Failures, InterpretFailure, ::testing::Values(
    FailureCase{"refused line: the next line starts clean", {}, 12,
                "first\r\nthis one is refused\r\nok\r\n", {"first", "ok", "next"}, {kRefused}, 0},
    FailureCase{"refused full buffer: the byte that found it full starts the next line", {}, 10,
                k204 + "z\r\n", {"z", "next"}, {kRefused}, 0},
    FailureCase{"CSV save into a missing folder: rest of the batch still interpreted",
                "missing", MemoryLines::kUnlimited, "a\r\n***\r\nb\r\n", {"a", "b", "next"},
                {"EFCreateError: Cannot create file " + ReportName(ReportKind::Csv)}, 0},
    FailureCase{"text save into a missing folder mid-line drops the line so far", "missing",
                MemoryLines::kUnlimited, "ab^^^cd\r\n", {"cd", "next"},
                {"EFCreateError: Cannot create file " + ReportName(ReportKind::Text)}, 0},
    FailureCase{"CSV confirmation refused: the command is over all the same", {}, 10,
                "x\r\n***\r\n", {"x", "", "next"}, {kRefused}, 1},
    FailureCase{"text confirmation refused: the LF after it appends an empty line", {}, 10,
                "x\r\n^^^\r\n", {"x", "", "", "next"}, {kRefused}, 1}));

} // namespace
