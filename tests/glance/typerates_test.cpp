// Sentence types per second over the last 10 s of host time, from sampled running counts.

#include "glance/typerates.h"

#include <gtest/gtest.h>

using kx4::glance::TypeRate;
using kx4::glance::TypeRates;

namespace {

// Builds a per-type count map with only each entry's count set; the map keeps its keys sorted, and
// a repeated type keeps the last count given.
std::map<std::string, kx4::nmea::TypeCount> counts(std::initializer_list<std::pair<const char *, qint64>> list)
{
    std::map<std::string, kx4::nmea::TypeCount> types;
    for (const auto &[address, count] : list)
        types[address].count = count;
    return types;
}

TEST(TypeRates, AreTheLastTenSecondsCountsOverTenSeconds)
{
    TypeRates rates(0);
    // One GNRMC and two GNGSA a second for 30 s, then only GNRMC at 5 a second.
    for (qint64 s = 1; s <= 30; ++s)
        rates.Sample(s * 1000, counts({{"GNGSA", 2 * s}, {"GNRMC", s}}));
    // Window 20 s to 30 s: GNGSA rose from 40 to 60, so 20 / 10 = 2.0; GNRMC rose from 20 to 30,
    // so 1.0. The results are listed by type name.
    EXPECT_EQ(rates.Rates(30'000), (std::vector<TypeRate>{{"GNGSA", 2.0}, {"GNRMC", 1.0}}));
    for (qint64 s = 31; s <= 45; ++s)
        rates.Sample(s * 1000, counts({{"GNGSA", 60}, {"GNRMC", 30 + 5 * (s - 30)}}));
    // GNRMC rose from 55 at 35 s to 105 at 45 s: 50 / 10 = 5.0; GNGSA stayed at 60 throughout.
    EXPECT_EQ(rates.Rates(45'000), (std::vector<TypeRate>{{"GNRMC", 5.0}})) << "a type not seen for 10 s is left out";
}

TEST(TypeRates, InTheFirstSecondsDivideByTheTimeSinceTheStart)
{
    TypeRates rates(10'000);
    rates.Sample(14'000, counts({{"GPGGA", 4}}));
    // Only 4 s have passed since the start at 10 s, so 4 / 4 = 1.0.
    EXPECT_EQ(rates.Rates(14'000), (std::vector<TypeRate>{{"GPGGA", 1.0}}));
    TypeRates early(10'000);
    early.Sample(10'300, counts({{"GPGGA", 1}}));
    // 300 ms since the start still divides by one second: 1 / 1 = 1.0.
    EXPECT_EQ(early.Rates(10'300), (std::vector<TypeRate>{{"GPGGA", 1.0}})) << "at least one second";
}

TEST(TypeRates, FallToNothingWhenTheCountsStop)
{
    TypeRates rates(0);
    for (qint64 s = 1; s <= 5; ++s)
        rates.Sample(s * 1000, counts({{"GPGGA", s}}));
    // At 12 s the window begins at 2 s, where the count was 2; the last count is 5, so 3 / 10 =
    // 0.3. At 16 s the window begins at 6 s, after the last sample, so nothing is listed.
    EXPECT_EQ(rates.Rates(12'000), (std::vector<TypeRate>{{"GPGGA", 0.3}}));
    EXPECT_TRUE(rates.Rates(16'000).empty());
}

} // namespace
