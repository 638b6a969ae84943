// However a stream is cut into batches, the view, the reports and the state come out the same
// as from one batch: lines, marker runs and the full line buffer all carry over.

#include "receiverharness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct Outcome {
    std::string view;
    std::vector<SavedReport> reports;
    std::vector<OpenRequest> opens;
    std::vector<std::string> failures;
    std::vector<int> counts;
    std::string gathered;
    bool operator==(const Outcome &) const = default;
};

Outcome run(const std::string &stream, const std::vector<std::size_t> &cuts)
{
    ReceiverHarness h;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        h.Feed(std::string_view(stream).substr(from, cut - from));
        from = cut;
    }
    h.Feed(std::string_view(stream).substr(from));
    const ReceiveState &s = h.state;
    return {h.view.Bytes(), h.Reports(), h.opener.requests, h.failures,
            {s.tildeCount, s.starCount, s.caretCount},
            std::string(s.lineBuffer, std::size_t(s.lineLength))};
}

// Every hard case of the interpreter, one after another, ending inside a line.
const std::string kStream = "abc\r\nab\n\r\n"s + "a~b^c*d\r\n" + "~~~~\r\n~~~\r\n" + "~~*~\r\n"
                            + "x\r\n~\r\n~\r\n~\r\n" + "ab^^^cd\r\n" + "^^^\r\n"
                            + "$A*1\r\n$B*2\r\n$C*3\r\n" + std::string(300, 'L') + "\r\n"
                            + std::string(204, 'F') + "\r\n" + "a\0b\r\n"s + "^^*^\r\n"
                            + "x\r\n***\r\n" + "\n" + "tail";

TEST(BatchSplit, everySingleCutGivesTheOneBatchOutcome)
{
    const Outcome whole = run(kStream, {});
    ASSERT_EQ(whole.reports.size(), 4u);
    for (std::size_t cut = 1; cut < kStream.size(); ++cut)
        ASSERT_EQ(run(kStream, {cut}), whole) << "cut at " << cut;
}

TEST(BatchSplit, randomCutsIncludingBatchesPastTheReceiveBufferGiveTheSameOutcome)
{
    std::string stream;
    for (int i = 0; i < 4; ++i)
        stream += kStream;
    const Outcome whole = run(stream, {});
    std::mt19937 random(20090305);
    std::uniform_int_distribution<std::size_t> batch(1, 450);
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = batch(random); at < stream.size(); at += batch(random))
            cuts.push_back(at);
        ASSERT_EQ(run(stream, cuts), whole) << "trial " << trial;
    }
}

} // namespace
