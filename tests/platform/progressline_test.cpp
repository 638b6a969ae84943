// The progress line of a long read, on a clock of the test's own: silent for a short read,
// then bytes of the total and a percentage written over itself a few times a second, and
// blanked at the end.

#include "platform/progressline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx4 {
namespace {

class ProgressLineTest : public ::testing::Test {
protected:
    ProgressLine Line(std::optional<std::int64_t> total)
    {
        return ProgressLine(total, [this] { return now; }, [this](std::string_view text) { written.emplace_back(text); });
    }

    std::int64_t now = 5000;
    std::vector<std::string> written;
};

TEST_F(ProgressLineTest, saysNothingForAReadThatEndsWithinASecond)
{
    ProgressLine line = Line(10'000'000);
    for (std::int64_t done = 0; done <= 10'000'000; done += 1'000'000, now += 99)
        line.Update(done);
    line.Finish();
    EXPECT_TRUE(written.empty());
}

TEST_F(ProgressLineTest, showsBytesOfTheTotalOverItselfAtMostFourTimesASecondAndBlanksItAtTheEnd)
{
    ProgressLine line = Line(1'073'741'824);
    line.Update(1'000'000);
    now += 999;
    line.Update(2'000'000);
    ASSERT_TRUE(written.empty());
    now += 1;
    line.Update(52'400'000);
    now += 100;
    line.Update(60'000'000); // too soon after the last picture
    now += 150;
    line.Update(1'073'741'824);
    line.Finish();
    EXPECT_EQ(written, (std::vector<std::string>{"\rReading: 52.4 of 1073.7 MB (4 %)",
                                                 "\rReading: 1073.7 of 1073.7 MB (100 %)",
                                                 "\r                                    \r"}));
}

struct TextCase {
    const char *legend;
    std::int64_t done;
    std::optional<std::int64_t> total;
    const char *text;
};

void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.legend;
}

class ProgressText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProgressText, saysHowFarTheReadIs)
{
    EXPECT_EQ(ProgressLine::Text(GetParam().done, GetParam().total), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Reads, ProgressText, ::testing::Values(
    TextCase{"at the start", 0, 100'000'000, "Reading: 0.0 of 100.0 MB (0 %)"},
    TextCase{"a percentage is whole percents read, not rounded up", 99'999'999, 100'000'000,
             "Reading: 100.0 of 100.0 MB (99 %)"},
    TextCase{"a file that grew while it was read", 150'000'000, 100'000'000, "Reading: 150.0 of 100.0 MB (100 %)"},
    TextCase{"an empty file", 0, 0, "Reading: 0.0 of 0.0 MB (100 %)"},
    TextCase{"a stream of unknown length", 2'500'000, std::nullopt, "Reading: 2.5 MB"}));

} // namespace
} // namespace kx4
