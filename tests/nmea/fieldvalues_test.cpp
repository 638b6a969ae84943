// What single fields say: the forms that are read and the ones that are absent.

#include "nmea/fieldvalues.h"
#include "nmea/calendar.h"
#include "tests/support/legendname.h"

#include <gtest/gtest.h>

namespace kx4::nmea {
namespace {

// Table-driven checks of the single-field parsers. Each parameterised suite pairs a legend with a
// raw field and its expected optional result. gtest runs the one TEST_P body once per row, and
// LegendName turns the legend into the instance name. An empty optional is how a parser reports a
// field it refuses. The plain tests after the tables check dates as day counts from DaysFromCivil,
// then DOP sentinels and integer limits.
struct TimeCase {
    const char *legend;
    const char *field;
    std::optional<std::int64_t> ms;
};

class TimeField : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeField, Milliseconds)
{
    // Comparing optionals with EXPECT_EQ checks presence and value together, so a refused field
    // must come back as nullopt.
    EXPECT_EQ(TimeOfDayMs(GetParam().field), GetParam().ms);
}

// Hours, minutes and seconds add up to milliseconds: "123519" is 12·3600000 + 35·60000 + 19·1000 =
// 45319000. Only the first three fraction digits count. They are padded on the right, so ".5" is
// 500 ms, and cut rather than rounded, so ".0049" is 4 ms. Second 60 is accepted, so "235960"
// gives 86400000.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeField,
    ::testing::Values(TimeCase{"whole seconds", "123519", 45319000},
                      TimeCase{"two fraction digits", "123519.00", 45319000},
                      TimeCase{"three fraction digits", "123519.004", 45319004},
                      TimeCase{"one fraction digit pads", "123519.5", 45319500},
                      TimeCase{"further digits ignored", "123519.0049", 45319004},
                      TimeCase{"leap second", "235960", 86400000},
                      TimeCase{"hour 24", "240000", std::nullopt},
                      TimeCase{"minute 60", "126000", std::nullopt},
                      TimeCase{"second 61", "123561", std::nullopt},
                      TimeCase{"a point without digits", "123519.", std::nullopt},
                      TimeCase{"five digits", "12351", std::nullopt},
                      TimeCase{"empty", "", std::nullopt},
                      TimeCase{"a space", " 123519", std::nullopt}),
    [](const auto &info) { return LegendName(info.param.legend); });

struct DecimalCase {
    const char *legend;
    const char *field;
    std::optional<double> value;
};

class DecimalField : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalField, Value)
{
    EXPECT_EQ(Decimal(GetParam().field), GetParam().value);
}

// An optional minus is accepted, then digits on at least one side of at most one point. A plus, an
// exponent, a space, or a lone sign or point gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Decimals, DecimalField,
    ::testing::Values(DecimalCase{"negative altitude", "-29.55", -29.55},
                      DecimalCase{"integer", "12", 12.0},
                      DecimalCase{"leading point", ".5", 0.5},
                      DecimalCase{"trailing point", "5.", 5.0},
                      DecimalCase{"plus sign", "+1.0", std::nullopt},
                      DecimalCase{"exponent", "1e3", std::nullopt},
                      DecimalCase{"leading space", " 1.0", std::nullopt},
                      DecimalCase{"two points", "1.0.0", std::nullopt},
                      DecimalCase{"a sign alone", "-", std::nullopt},
                      DecimalCase{"a point alone", ".", std::nullopt},
                      DecimalCase{"empty", "", std::nullopt}),
    [](const auto &info) { return LegendName(info.param.legend); });

struct CoordinateCase {
    const char *legend;
    const char *value;
    const char *hemisphere;
    bool latitude;
    std::optional<double> degrees;
};

class CoordinateField : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateField, Degrees)
{
    const CoordinateCase &c = GetParam();
    // The third letter is the hemisphere that keeps the value positive and the fourth the one that
    // negates it. A letter from the other axis, or a lower-case letter, is refused.
    const auto value = c.latitude ? Coordinate(c.value, c.hemisphere, 'N', 'S')
                                  : Coordinate(c.value, c.hemisphere, 'E', 'W');
    // Presence is asserted first so the dereferences below run only when both optionals hold
    // values. EXPECT_DOUBLE_EQ tolerates the rounding left by the division by 60.
    ASSERT_EQ(value.has_value(), c.degrees.has_value());
    if (value) {
        EXPECT_DOUBLE_EQ(*value, *c.degrees);
    }
}

// The last two integer digits and the fraction are minutes, and any digits before them are
// degrees. "4404.13387" is 44 + 4.13387/60 ≈ 44.0689, and "59.5" has no degree digits, so it is
// 59.5/60 ≈ 0.9917.
INSTANTIATE_TEST_SUITE_P(
    Coordinates, CoordinateField,
    ::testing::Values(
        CoordinateCase{"north", "4404.13387", "N", true, 44.0 + 4.13387 / 60.0},
        CoordinateCase{"west is negative", "12118.85628", "W", false, -(121.0 + 18.85628 / 60.0)},
        CoordinateCase{"south is negative", "3351.5", "S", true, -(33.0 + 51.5 / 60.0)},
        CoordinateCase{"two integer digits are minutes", "59.5", "N", true, 59.5 / 60.0},
        CoordinateCase{"latitude with an east hemisphere", "4404.1", "E", true, std::nullopt},
        CoordinateCase{"lower-case hemisphere", "4404.1", "n", true, std::nullopt},
        CoordinateCase{"a sign", "-4404.1", "N", true, std::nullopt},
        CoordinateCase{"no hemisphere", "4404.1", "", true, std::nullopt},
        CoordinateCase{"no value", "", "N", true, std::nullopt}),
    [](const auto &info) { return LegendName(info.param.legend); });

// ShortDate reads ddmmyy and maps yy of 80 and above to 19yy, the rest to 20yy. It refuses dates
// no calendar has (31 November, day 0) and five-character fields. FullDate needs a four-digit year
// but takes one-digit day and month. UtcText(-1) shows that the argument is milliseconds.
TEST(DateFields, RealCalendarDatesOnly)
{
    EXPECT_EQ(ShortDate("100117"), DaysFromCivil(2017, 1, 10));
    EXPECT_EQ(ShortDate("050180"), DaysFromCivil(1980, 1, 5)) << "80 and later: 19yy";
    EXPECT_EQ(ShortDate("290224"), DaysFromCivil(2024, 2, 29));
    EXPECT_FALSE(ShortDate("290223")) << "not a leap year";
    EXPECT_FALSE(ShortDate("311126"));
    EXPECT_FALSE(ShortDate("001226"));
    EXPECT_FALSE(ShortDate("01132"));
    EXPECT_EQ(FullDate("10", "01", "2017"), DaysFromCivil(2017, 1, 10));
    EXPECT_EQ(FullDate("1", "1", "2000"), DaysFromCivil(2000, 1, 1));
    EXPECT_FALSE(FullDate("29", "02", "1900")) << "a century is no leap year";
    EXPECT_FALSE(FullDate("10", "01", "17"));
    EXPECT_EQ(DateText(DaysFromCivil(2000, 2, 29)), "2000-02-29");
    EXPECT_EQ(UtcText(-1), "1969-12-31T23:59:59.999Z");
}

TEST(DopFields, SentinelsAreAbsent)
{
    // The cases put the cut between 89.9 and 90: 90 and above, and zero and below, come back
    // absent.
    EXPECT_EQ(Dop("1.38"), 1.38);
    EXPECT_EQ(Dop("89.9"), 89.9);
    EXPECT_FALSE(Dop("99.99"));
    EXPECT_FALSE(Dop("99.00"));
    EXPECT_FALSE(Dop("90"));
    EXPECT_FALSE(Dop("0.00"));
    EXPECT_FALSE(Dop("-1.0"));
}

TEST(IntegerFields, DigitsOnly)
{
    // Leading zeros are read and anything but digits is refused. A number beyond the int64 range
    // saturates at the maximum instead of failing.
    EXPECT_EQ(Integer("007"), 7);
    EXPECT_FALSE(Integer("7.0"));
    EXPECT_FALSE(Integer("+7"));
    EXPECT_FALSE(Integer(""));
    EXPECT_EQ(Integer("99999999999999999999999"), std::numeric_limits<std::int64_t>::max());
}

} // namespace
} // namespace kx4::nmea
