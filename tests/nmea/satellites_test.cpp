// Which satellite an ID names, under the range table and under one system.

#include "nmea/satellites.h"
#include "tests/support/legendname.h"

#include <gtest/gtest.h>

namespace kx4::nmea {
namespace {

// Checks how SatelliteOf turns a numeric satellite ID and a hint into a system and number. Each
// table row gives a hint, which is the default kRange, a TalkerHint or a SystemIdHint, along with
// the expected Satellite. The one body compares system and number separately. The plain tests
// check that SystemIdHint refuses IDs outside 1 to 6 and that SatelliteSet tells satellites apart
// by system as well as number.
struct IdCase {
    const char *legend;
    SystemHint hint;
    std::int64_t id;
    Satellite satellite;
};

class SatelliteIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(SatelliteIds, SystemAndNumber)
{
    const Satellite found = SatelliteOf(GetParam().hint, GetParam().id);
    EXPECT_EQ(found.system, GetParam().satellite.system);
    EXPECT_EQ(found.number, GetParam().satellite.number);
}

// Rows with this default-constructed hint exercise the range table alone.
const SystemHint kRange{};

// The rows imply these range-table offsets: IDs 33 to 64 add 87 (33 is SBAS 120), GLONASS
// subtracts 64, QZSS subtracts 192, and BeiDou subtracts 200 or 400. Galileo subtracts 300, and
// IDs 100 and 464 fall to Other. Under GL, IDs above 64 are unified numbers, so 70 is GLONASS 6.
// GP, GN and system ID 1 use the range table, so GP 44 is SBAS 131.
INSTANTIATE_TEST_SUITE_P(
    Numbering, SatelliteIds,
    ::testing::Values(
        IdCase{"range GPS", kRange, 32, {System::Gps, 32}},
        IdCase{"range SBAS low", kRange, 33, {System::Sbas, 120}},
        IdCase{"range SBAS 64", kRange, 64, {System::Sbas, 151}},
        IdCase{"range GLONASS", kRange, 65, {System::Glonass, 1}},
        IdCase{"range between GLONASS and SBAS", kRange, 100, {System::Other, 100}},
        IdCase{"range SBAS PRN", kRange, 158, {System::Sbas, 158}},
        IdCase{"range QZSS", kRange, 193, {System::Qzss, 1}},
        IdCase{"range QZSS 201 is BeiDou", kRange, 201, {System::BeiDou, 1}},
        IdCase{"range Galileo", kRange, 336, {System::Galileo, 36}},
        IdCase{"range BeiDou 4xx", kRange, 463, {System::BeiDou, 63}},
        IdCase{"range beyond", kRange, 464, {System::Other, 464}},
        IdCase{"GL talker own numbers", TalkerHint("GL"), 5, {System::Glonass, 5}},
        IdCase{"GL talker unified numbers", TalkerHint("GL"), 70, {System::Glonass, 6}},
        IdCase{"GA talker 33 is Galileo", TalkerHint("GA"), 33, {System::Galileo, 33}},
        IdCase{"GB talker 37 is BeiDou", TalkerHint("GB"), 37, {System::BeiDou, 37}},
        IdCase{"BD talker 208", TalkerHint("BD"), 208, {System::BeiDou, 8}},
        IdCase{"QZ talker 202", TalkerHint("QZ"), 202, {System::Qzss, 10}},
        IdCase{"GI talker keeps its ID", TalkerHint("GI"), 70, {System::NavIc, 70}},
        IdCase{"GP talker uses the range table", TalkerHint("GP"), 44, {System::Sbas, 131}},
        IdCase{"GN talker uses the range table", TalkerHint("GN"), 80, {System::Glonass, 16}},
        IdCase{"system ID 1 uses the range table", *SystemIdHint(1), 70, {System::Glonass, 6}},
        IdCase{"system ID 3: Galileo 33", *SystemIdHint(3), 33, {System::Galileo, 33}},
        IdCase{"system ID 4: BeiDou 401", *SystemIdHint(4), 401, {System::BeiDou, 1}},
        IdCase{"system ID 6: NavIC", *SystemIdHint(6), 3, {System::NavIc, 3}}),
    [](const auto &info) { return LegendName(info.param.legend); });

// The rows above dereference SystemIdHint only for 1, 3, 4 and 6; these IDs give an empty result.
TEST(SystemIds, OutsideOneToSixSayNothing)
{
    EXPECT_FALSE(SystemIdHint(0));
    EXPECT_FALSE(SystemIdHint(7));
    EXPECT_FALSE(SystemIdHint(16));
}

TEST(SatelliteSets, SameNumberInTwoSystemsIsTwo)
{
    SatelliteSet set;
    set.Insert({System::Gps, 27});
    set.Insert({System::BeiDou, 27});
    // Inserting GPS 27 a second time adds nothing, so the count stays at 2.
    set.Insert({System::Gps, 27});
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Count(System::Gps), 1);
    EXPECT_TRUE(set.Contains({System::BeiDou, 27}));
    EXPECT_FALSE(set.Contains({System::Galileo, 27}));
}

} // namespace
} // namespace kx4::nmea
