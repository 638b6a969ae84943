// However a stream is cut into batches, the view, the reports and the state come out the same
// as from one batch, in every command mode: lines, marker runs, line commands and the full line
// buffer all carry over.

#include "receiverharness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using kx4::CommandMode;
using kx4::CommandModeName;

using namespace std::string_literals;

namespace {

InterpreterOutcome run(CommandMode mode, const std::string &stream,
                       const std::vector<std::size_t> &cuts)
{
    ReceiverHarness h;
    h.interpreter.SetMode(mode);
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        h.Feed(std::string_view(stream).substr(from, cut - from));
        from = cut;
    }
    h.Feed(std::string_view(stream).substr(from));
    return OutcomeOf(h);
}

// Every hard case of the interpreter, one after another, ending inside a line.
const std::string kStream = "abc\r\nab\n\r\n"s + "a~b^c*d\r\n" + "~~~~\r\n~~~\r\n" + "~~*~\r\n"
                            + "x\r\n~\r\n~\r\n~\r\n" + "ab^^^cd\r\n" + "^^^\r\n"
                            + "$A*1\r\n$B*2\r\n$C*3\r\n" + std::string(300, 'L') + "\r\n"
                            + std::string(204, 'F') + "\r\n" + "a\0b\r\n"s + "^^*^\r\n"
                            + "x\r\n***\r\n" + "\n" + "tail";

// Line commands and what only looks like one: two CRs, a bare LF, markers behind a full line
// buffer, a text save followed by more markers, text before the markers.
const std::string kLineCommands = "~~~\r\r\n"s + "x\r\n***\n" + std::string(204, 'F') + "***\r\n"
                                  + "^^^^^^\r\n" + "a***\r\n" + "~~~\r\n" + "y\r\n";

struct ModeCase {
    CommandMode mode;
    std::string stream;
    std::size_t reports; // in the one-batch outcome, so a stream that saves nothing is noticed
};

void PrintTo(const ModeCase &c, std::ostream *out)
{
    *out << CommandModeName(c.mode);
}

class BatchSplit : public ::testing::TestWithParam<ModeCase> {};

TEST_P(BatchSplit, everySingleCutGivesTheOneBatchOutcome)
{
    const ModeCase &c = GetParam();
    const InterpreterOutcome whole = run(c.mode, c.stream, {});
    ASSERT_EQ(whole.reports.size(), c.reports);
    for (std::size_t cut = 1; cut < c.stream.size(); ++cut)
        ASSERT_EQ(run(c.mode, c.stream, {cut}), whole) << "cut at " << cut;
}

TEST_P(BatchSplit, randomCutsIncludingBatchesPastTheReceiveBufferGiveTheSameOutcome)
{
    const ModeCase &c = GetParam();
    std::string stream;
    for (int i = 0; i < 4; ++i)
        stream += c.stream;
    const InterpreterOutcome whole = run(c.mode, stream, {});
    std::mt19937 random(20090305);
    std::uniform_int_distribution<std::size_t> batch(1, 450);
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = batch(random); at < stream.size(); at += batch(random))
            cuts.push_back(at);
        ASSERT_EQ(run(c.mode, stream, cuts), whole) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchSplit, ::testing::Values(
    ModeCase{CommandMode::Runs, kStream, 4},
    ModeCase{CommandMode::Lines, kLineCommands + kStream, 4},
    ModeCase{CommandMode::Off, kLineCommands + kStream, 0}),
    [](const ::testing::TestParamInfo<ModeCase> &info) {
        return std::string(CommandModeName(info.param.mode));
    });

} // namespace
