// The receive interpreter against itself with every byte through its per-byte step
// (SetBytewise), over random streams dense with what the fast walk must stop at: marker runs,
// CRs, LFs, zero bytes, line commands and lines around the line buffer's size, cut into random
// batches, with the mode changed between batches and a view that sometimes refuses lines. View,
// reports, opens, failures and the state carried over must come out the same.

#include "receiverharness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using kx4::CommandMode;
using kx4::kCommandModes;

namespace {

// Pieces drawn with weights: single special bytes, marker runs, command lines, ordinary text of
// NMEA-like length, and ordinary runs that end just before, at or after a full line buffer.
std::string randomStream(std::mt19937 &random)
{
    static const std::vector<std::string> kPieces = {
        "~", "*", "^", "\r", "\n", std::string(1, '\0'), "\r\n", "~~~", "***", "^^^",
        "~~~\r\n", "***\r\n", "***\n", "^^^x", "~~*^", "a", "$GP,1,2", "\xff\x80"};
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::uniform_int_distribution<std::size_t> nearFull(198, 210);
    std::uniform_int_distribution<std::size_t> textLength(1, 90);
    std::uniform_int_distribution<int> letter('A', 'z');
    std::uniform_int_distribution<std::size_t> pieces(1, 60);
    std::string stream;
    for (std::size_t n = pieces(random); n > 0; --n) {
        const int k = kind(random);
        if (k < 6) {
            stream += kPieces[piece(random)];
        } else {
            const std::size_t length = k < 8 ? textLength(random) : nearFull(random);
            for (std::size_t i = 0; i < length; ++i)
                stream += char(letter(random));
        }
    }
    return stream;
}

TEST(InterpreterReference, randomStreamsGiveTheOutcomeOfThePerByteReference)
{
    std::mt19937 random(20090305);
    std::uniform_int_distribution<std::size_t> batch(1, 450);
    std::uniform_int_distribution<int> modeIndex(0, 2);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::size_t> capacity(100, 3000);
    std::size_t reports = 0, failures = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const std::string stream = randomStream(random);
        ReceiverHarness fast;
        ReceiverHarness reference;
        reference.interpreter.SetBytewise(true);
        if (percent(random) < 20) {
            const std::size_t bytes = capacity(random);
            fast.view.SetCapacity(bytes);
            reference.view.SetCapacity(bytes);
        }
        for (std::size_t from = 0; from < stream.size();) {
            if (percent(random) < 15) {
                const CommandMode mode = kCommandModes[modeIndex(random)];
                fast.interpreter.SetMode(mode);
                reference.interpreter.SetMode(mode);
            }
            const std::size_t length = std::min(batch(random), stream.size() - from);
            fast.Feed(std::string_view(stream).substr(from, length));
            reference.Feed(std::string_view(stream).substr(from, length));
            from += length;
        }
        ASSERT_EQ(OutcomeOf(fast), OutcomeOf(reference))
            << "trial " << trial << ", stream " << ::testing::PrintToString(stream);
        reports += fast.opener.requests.size();
        failures += fast.failures.entries.size();
    }
    // The streams reach the commands and the refusals, not only the line path.
    EXPECT_GT(reports, 0u);
    EXPECT_GT(failures, 0u);
}

} // namespace
