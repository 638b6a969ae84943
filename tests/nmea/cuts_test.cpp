// Cutting a stream anywhere gives the figures of the stream in one piece: every cut into two
// pieces, and random cuttings into many.

#include "logfiles.h"
#include "sentencetext.h"
#include "summarydescription.h"
#include "tests/support/legendname.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kx4::nmea::test {
namespace {

// Reference figures: the whole stream described in one call, as text, so two runs can be compared
// as strings.
std::string Whole(std::string_view bytes)
{
    return Describe(FiguresOf(bytes));
}

// Figures are asked for between the pieces too: asking must change nothing.
std::string InPieces(std::string_view bytes, const std::vector<std::size_t> &cuts)
{
    // cuts must be ascending and each at most bytes.size(); a cut at 0 or at the end feeds an
    // empty piece, which must change nothing either.
    SentenceRoom room;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        room.Feed(bytes.substr(from, cut - from));
        (void)room.Figures("test", 9600);
        from = cut;
    }
    room.Feed(bytes.substr(from));
    // Only the last call is described, with no baud rate, so the figures taken between pieces with
    // "test" and 9600 must leave no trace in it.
    return Describe(room.Figures("test", std::nullopt));
}

// Every line ending, a stamped record, blank and binary lines, a line beyond what the room
// keeps of a line, and an unterminated last line.
std::string SyntheticStream()
{
    std::string s;
    // Good pieces bring their own line end, while each Checked piece is given one here, so each
    // kind of ending can be set line by line.
    s += Good("GNRMC,235959.00,A,4404.13387,N,12118.85628,W,0.029,54.7,311226,,,A");
    s += Checked("GNGGA,235959.00,4404.13387,N,12118.85628,W,1,12,1.01,1144.8,M,-21.4,M,,") + "\n";
    s += Checked("GNGSA,A,3,23,09,16,07,26,03,27,22,,,,,1.71,1.01,1.38") + "\r\r\n";
    s += Good("GPGSV,2,1,05,02,05,307,,03,21,174,29,04,12,038,23,06,07,270,06,1");
    s += "2026-12-31T23:59:59.500Z " + Good("GPGSV,2,2,05,09,67,312,39,1");
    s += "\r\n\n# a comment\r\n\x80\xfe\x01$GPTXT,noise\r\n";
    s += Good("GNTXT,01,01,00,txbuf alloc");
    s += "$" + std::string(5000, 'A') + "\r\r\n"; // longer than the room keeps
    s += Good("GNRMC,000000.00,A,4404.13401,N,12118.85633,W,0.041,,010127,,,A");
    s += Good("GLGSV,1,1,02,70,76,297,23,71,24,325,14");
    s += "2026-12-17T14:07:09.123+01:00 " + Good("GNGGA,000000.00,,,,,0,00,99.99,,,,,,");
    // The last line ends with a lone CR and nothing after it, so the stream ends mid-line.
    s += Checked("GNZDA,000000.00,01,01,2027,00,00") + "\r";
    return s;
}

TEST(Cuts, EveryCutOfASyntheticStream)
{
    const std::string stream = SyntheticStream();
    const std::string whole = Whole(stream);
    // Cuts run from 0 to size inclusive, so the empty first piece and the empty last piece are
    // both tried.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut)
        ASSERT_EQ(InPieces(stream, {cut}), whole) << "cut at " << cut;
}

TEST(Cuts, ByteByByte)
{
    const std::string stream = SyntheticStream();
    // Cuts at 1 to size-1 give pieces of one byte each, so every carry-over between pieces is
    // exercised.
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < stream.size(); ++i)
        cuts.push_back(i);
    EXPECT_EQ(InPieces(stream, cuts), Whole(stream));
}

std::vector<std::size_t> RandomCuts(std::size_t size, std::mt19937 &random)
{
    // Piece lengths are drawn from 1 to 4096 inclusive; cuts stay strictly below size, so a log
    // shorter than the first draw gets no cut at all.
    std::uniform_int_distribution<std::size_t> piece(1, 4096);
    std::vector<std::size_t> cuts;
    for (std::size_t at = piece(random); at < size; at += piece(random))
        cuts.push_back(at);
    return cuts;
}

class LogCuts : public ::testing::TestWithParam<const char *> {};

TEST_P(LogCuts, RandomCuttings)
{
    const auto log = ReadLog(GetParam());
    // A log that cannot be read skips the test instead of failing it.
    if (!log)
        GTEST_SKIP() << "no developers' logs here (KX4_NMEA_DIR)";
    const std::string whole = Whole(*log);
    // The fixed seed makes the eight rounds the same cuttings on every run; each round draws
    // further from the same generator, so the rounds differ from one another.
    std::mt19937 random(24);
    for (int round = 0; round < 8; ++round) {
        const auto cuts = RandomCuts(log->size(), random);
        ASSERT_EQ(InPieces(*log, cuts), whole) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, LogCuts,
                         ::testing::Values("ublox-8.log", "quectel-l76k-dual.log",
                                           "sirfstarv-nmea.log", "nmea-rtk.log", "telit-pls83-w.log",
                                           "gp-320fw-2019-04-07-coldboot.log"),
                         [](const auto &info) { return LegendName(info.param); });

class LogEveryCut : public ::testing::TestWithParam<const char *> {};

// Each cut feeds the whole log again, so the cost grows with the square of the log's size.
TEST_P(LogEveryCut, EveryCutIntoTwo)
{
    const auto log = ReadLog(GetParam());
    if (!log)
        GTEST_SKIP() << "no developers' logs here (KX4_NMEA_DIR)";
    const std::string whole = Whole(*log);
    for (std::size_t cut = 0; cut <= log->size(); ++cut)
        ASSERT_EQ(InPieces(*log, {cut}), whole) << "cut at " << cut;
}

INSTANTIATE_TEST_SUITE_P(Logs, LogEveryCut,
                         ::testing::Values("mtk-3301.log", "garmin-10x.log", "hp58534a.log"),
                         [](const auto &info) { return LegendName(info.param); });

} // namespace
} // namespace kx4::nmea::test
