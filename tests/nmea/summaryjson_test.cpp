// The summary as JSON, read back by a JSON reader: every key there with its type, unknown
// figures null, the kinds, dimensions, sources and systems all named in their order, types
// sorted by byte value, and floats that read back as the same double.

#include "nmea/summaryjson.h"
#include "summaryfixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace kx4::nmea {
namespace {

// Parses with QJsonDocument. A failure is recorded through EXPECT with the reader's message and
// the whole text, and the test goes on with whatever object came back, usually an empty one.
QJsonObject parsed(const std::string &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << json;
    EXPECT_TRUE(document.isObject());
    return document.object();
}

// QJsonObject::keys returns the keys sorted, so this reorders them by where each "key": first
// appears in the given text. If the same name appears earlier in that text, the key is placed
// wrongly, which is why callers pass the text from the start of the nested object. Every key comes
// from the parsed object, so find does not return npos here.
QStringList keysInTextOrder(const std::string &json, const QJsonObject &object)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end(), [&json](const QString &a, const QString &b) {
        return json.find('"' + a.toStdString() + "\":") < json.find('"' + b.toStdString() + "\":");
    });
    return keys;
}

// The expected names, in enum order. The key-order checks compare against these whole lists, so a
// renamed or reordered entry fails.
const QStringList kKinds = {"none", "gps", "dgps", "pps", "rtk_fixed", "rtk_float", "dr", "manual", "simulator", "unknown"};
const QStringList kDimensions = {"none", "2d", "3d", "unknown"};
const QStringList kSources = {"gsa", "gns", "gga", "none"};
const QStringList kSystems = {"gps", "glonass", "galileo", "beidou", "qzss", "navic", "sbas", "other"};

TEST(SummaryJson, holdsEveryFigureWithItsTypeAndValue)
{
    Summary s = testing::UbloxDay();
    // A simulator count and non-empty ID and signal lists make sure a late kind and both arrays
    // carry real values, not only defaults.
    s.fix.byKind[static_cast<std::size_t>(FixKind::Simulator)] = 3;
    s.satellites.gsaSystemIds = {1, 2, 7};
    s.satellites.gsvSignals = {"GL:1", "GP:1"};
    const std::string json = SummaryJson(s);
    ASSERT_EQ(json.back(), '\n');
    // The only newline is the last byte, so the whole object sits on exactly one line.
    EXPECT_EQ(json.find('\n'), json.size() - 1) << "one object on one line";
    const QJsonObject o = parsed(json);

    // The top-level keys in the order they are written, which a JSON reader alone would not
    // reveal.
    EXPECT_EQ(keysInTextOrder(json, o), (QStringList{"schema", "file", "bytes", "lines", "sentences", "types", "utc",
                                                     "fix", "satellites", "dop", "last_fix", "link"}));
    EXPECT_EQ(o["schema"].toString(), "kx4-nmea-summary/1");
    EXPECT_EQ(o["file"].toString(), "shared/data/nmea/ublox-8.log");
    EXPECT_EQ(o["bytes"].toInteger(), 59166);

    const QJsonObject lines = o["lines"].toObject();
    EXPECT_EQ(lines.size(), 6);
    // The default of -1 makes a missing or non-integer key fail, even where the expected count is
    // 0.
    for (const auto &[key, value] : {std::pair{"total", 1019}, {"blank", 0}, {"not_nmea", 10},
                                     {"noise_before_sentence", 1}, {"stamped", 0}, {"unterminated", 0}})
        EXPECT_EQ(lines[key].toInteger(-1), value) << key;

    const QJsonObject sentences = o["sentences"].toObject();
    EXPECT_EQ(sentences.size(), 9);
    for (const auto &[key, value] : {std::pair{"total", 1009}, {"good", 1008}, {"bad", 0}, {"malformed", 0},
                                     {"missing", 1}, {"lowercase_hex", 0}, {"over_82", 0}, {"encapsulated", 0},
                                     {"proprietary", 0}})
        EXPECT_EQ(sentences[key].toInteger(-1), value) << key;

    const QJsonObject types = o["types"].toObject();
    EXPECT_EQ(types.size(), 8);
    EXPECT_EQ(types["GLGSV"].toObject()["count"].toInteger(), 216);
    // isDouble rules out a null or string rate. Qt treats every JSON number as a double, so this
    // check cannot tell 3 from 3.0; the float cases check the text instead.
    EXPECT_TRUE(types["GLGSV"].toObject()["per_epoch"].isDouble());
    EXPECT_EQ(types["GLGSV"].toObject()["per_epoch"].toDouble(), 3.0);

    const QJsonObject utc = o["utc"].toObject();
    EXPECT_EQ(utc.size(), 10);
    EXPECT_EQ(utc["epochs"].toInteger(), 72);
    EXPECT_TRUE(utc["dated"].isBool() && utc["dated"].toBool());
    EXPECT_EQ(utc["start"].toString(), "2017-01-10T00:09:41.000Z");
    EXPECT_EQ(utc["end"].toString(), "2017-01-10T00:10:52.000Z");
    EXPECT_EQ(utc["duration_s"].toDouble(), 71.0);
    EXPECT_EQ(utc["steps_back"].toInteger(-1), 0);
    EXPECT_EQ(utc["gaps"].toInteger(-1), 0);
    EXPECT_EQ(utc["largest_step_s"].toDouble(), 1.0);
    EXPECT_EQ(utc["first_date"].toString(), "2017-01-10");
    EXPECT_EQ(utc["last_date"].toString(), "2017-01-10");

    const QJsonObject fix = o["fix"].toObject();
    EXPECT_EQ(fix.size(), 7);
    EXPECT_EQ(fix["epochs_with_fix"].toInteger(), 72);
    EXPECT_EQ(fix["percent_with_fix"].toDouble(), 100.0);
    // The text is cut at "by_kind" so that the search for each kind's name starts inside this
    // object.
    EXPECT_EQ(keysInTextOrder(json.substr(json.find("\"by_kind\"")), fix["by_kind"].toObject()), kKinds);
    EXPECT_EQ(fix["by_kind"].toObject()["gps"].toInteger(), 72);
    EXPECT_EQ(fix["by_kind"].toObject()["simulator"].toInteger(), 3);
    EXPECT_EQ(fix["by_kind"].toObject()["none"].toInteger(-1), 0);
    // The text starts at "by_dimension" so that its "none" is found here and not in by_kind, which
    // is written first.
    EXPECT_EQ(keysInTextOrder(json.substr(json.find("\"by_dimension\"")), fix["by_dimension"].toObject()),
              kDimensions);
    EXPECT_EQ(fix["by_dimension"].toObject()["3d"].toInteger(), 72);
    EXPECT_EQ(fix["changes"].toInteger(-1), 0);
    // A default of -1 makes a null or missing value fail against 0.0.
    EXPECT_EQ(fix["first_fix_s"].toDouble(-1), 0.0);
    EXPECT_EQ(fix["longest_without_fix_s"].toDouble(-1), 0.0);

    const QJsonObject sat = o["satellites"].toObject();
    EXPECT_EQ(sat.size(), 11);
    // "none" appears in by_kind, by_dimension and here, so the search has to start at
    // "used_source".
    EXPECT_EQ(keysInTextOrder(json.substr(json.find("\"used_source\"")), sat["used_source"].toObject()), kSources);
    EXPECT_EQ(sat["used_source"].toObject()["gsa"].toInteger(), 72);
    EXPECT_EQ(sat["gga_capped"].toInteger(), 59);
    EXPECT_EQ(sat["used_max"].toInteger(), 14);
    EXPECT_EQ(sat["used_mean"].toDouble(), 12.972222222222221);
    EXPECT_EQ(sat["in_view_max"].toInteger(), 25);
    EXPECT_EQ(sat["in_view_mean"].toDouble(), 24.98611111111111);
    EXPECT_EQ(sat["filled_max"].toInteger(), 14);
    EXPECT_EQ(sat["filled_mean"].toDouble(), 12.97);
    const QJsonObject perSystem = sat["per_system"].toObject();
    EXPECT_EQ(keysInTextOrder(json.substr(json.find("\"per_system\"")), perSystem), kSystems);
    const QJsonObject gps = perSystem["gps"].toObject();
    EXPECT_EQ(gps.size(), 4);
    EXPECT_EQ(gps["used_max"].toInteger(), 9);
    EXPECT_EQ(gps["used_mean"].toDouble(), 7.5);
    EXPECT_EQ(gps["in_view_max"].toInteger(), 13);
    EXPECT_EQ(gps["in_view_mean"].toDouble(), 12.9);
    // The fixture sets nothing for Galileo, so all four of its figures are null but the keys stay.
    for (const char *key : {"used_max", "used_mean", "in_view_max", "in_view_mean"})
        EXPECT_TRUE(perSystem["galileo"].toObject()[key].isNull()) << key;
    // Arrays compare element by element, so the order and count must match what was set.
    EXPECT_EQ(sat["gsa_system_ids"].toArray(), (QJsonArray{1, 2, 7}));
    EXPECT_EQ(sat["gsv_signals"].toArray(), (QJsonArray{"GL:1", "GP:1"}));

    const QJsonObject dop = o["dop"].toObject();
    EXPECT_EQ(dop.size(), 3);
    const QJsonObject pdop = dop["pdop"].toObject();
    EXPECT_EQ(pdop.size(), 3);
    // Exact comparisons of decimals such as 1.67 hold only because the writer gives enough digits
    // to read back the same double.
    EXPECT_EQ(pdop["min"].toDouble(), 1.67);
    EXPECT_EQ(pdop["mean"].toDouble(), 1.7361111111111112);
    EXPECT_EQ(pdop["max"].toDouble(), 1.9);
    EXPECT_EQ(dop["vdop"].toObject()["max"].toDouble(), 1.57);

    const QJsonObject last = o["last_fix"].toObject();
    // Ten fields, with course included even though it is null.
    EXPECT_EQ(last.size(), 10);
    EXPECT_EQ(last["utc"].toString(), "2017-01-10T00:10:52.000Z");
    EXPECT_EQ(last["kind"].toString(), "gps");
    EXPECT_EQ(last["dimension"].toString(), "3d");
    EXPECT_EQ(last["lat_deg"].toDouble(), 44.069013833333334);
    EXPECT_EQ(last["lon_deg"].toDouble(), -121.31431616666667);
    EXPECT_EQ(last["alt_msl_m"].toDouble(), 1112.8);
    EXPECT_EQ(last["speed_kn"].toDouble(), 0.021);
    EXPECT_TRUE(last["course_deg"].isNull());
    EXPECT_EQ(last["used"].toInteger(), 13);
    EXPECT_EQ(last["hdop"].toDouble(), 0.98);

    const QJsonObject link = o["link"].toObject();
    EXPECT_EQ(link.size(), 6);
    EXPECT_EQ(link["txbuf_alloc"].toInteger(-1), 0);
    EXPECT_EQ(link["bytes_per_s_max"].toInteger(), 963);
    EXPECT_EQ(link["bytes_per_s_mean"].toDouble(), 817.125);
    EXPECT_EQ(link["baud"].toInteger(), 9600);
    // 100.3125 is above 100: the figure is written as given, not capped.
    EXPECT_EQ(link["use_percent_max"].toDouble(), 100.3125);
    EXPECT_EQ(link["use_percent_mean"].toDouble(), 85.1171875);
}

TEST(SummaryJson, givesEveryUnknownFigureAsNullAndKeepsItsKey)
{
    const std::string json = SummaryJson(testing::NoEpoch());
    const QJsonObject o = parsed(json);
    const QJsonObject utc = o["utc"].toObject();
    EXPECT_EQ(utc["epochs"].toInteger(-1), 0);
    // dated stays a bool, false, even with no epoch. Only figures that cannot be known become
    // null.
    EXPECT_TRUE(utc["dated"].isBool() && !utc["dated"].toBool());
    for (const char *key : {"start", "end", "duration_s", "largest_step_s", "first_date", "last_date"})
        EXPECT_TRUE(utc.contains(key) && utc[key].isNull()) << key;
    const QJsonObject fix = o["fix"].toObject();
    for (const char *key : {"percent_with_fix", "first_fix_s", "longest_without_fix_s"})
        EXPECT_TRUE(fix.contains(key) && fix[key].isNull()) << key;
    // All ten kinds are written with 0, so the object's shape does not depend on the data.
    EXPECT_EQ(fix["by_kind"].toObject().keys().size(), 10);
    for (const QString &kind : kKinds)
        EXPECT_EQ(fix["by_kind"].toObject()[kind].toInteger(-1), 0) << kind.toStdString();
    const QJsonObject sat = o["satellites"].toObject();
    for (const char *key : {"used_max", "used_mean", "in_view_max", "in_view_mean", "filled_max", "filled_mean"})
        EXPECT_TRUE(sat.contains(key) && sat[key].isNull()) << key;
    // All eight systems appear even when every figure is unknown.
    EXPECT_EQ(sat["per_system"].toObject().size(), 8);
    EXPECT_TRUE(sat["gsa_system_ids"].isArray() && sat["gsa_system_ids"].toArray().isEmpty());
    EXPECT_TRUE(sat["gsv_signals"].isArray() && sat["gsv_signals"].toArray().isEmpty());
    const QJsonObject dop = o["dop"].toObject();
    for (const char *key : {"pdop", "hdop", "vdop"})
        EXPECT_TRUE(dop.contains(key) && dop[key].isNull()) << key;
    // With no last fix the key stays and holds null, rather than an object full of nulls.
    EXPECT_TRUE(o.contains("last_fix") && o["last_fix"].isNull());
    const QJsonObject link = o["link"].toObject();
    EXPECT_EQ(link["txbuf_alloc"].toInteger(), 2);
    for (const char *key : {"bytes_per_s_max", "bytes_per_s_mean", "baud", "use_percent_max", "use_percent_mean"})
        EXPECT_TRUE(link.contains(key) && link[key].isNull()) << key;
    const QJsonObject types = o["types"].toObject();
    EXPECT_EQ(types["AIVDM"].toObject()["count"].toInteger(), 1);
    // With no epoch a type still has a count but no rate.
    EXPECT_TRUE(types["AIVDM"].toObject().contains("per_epoch") && types["AIVDM"].toObject()["per_epoch"].isNull());
}

// Upper-case letters sort before '_' and lower-case letters by byte value; a JSON reader's own
// order would hide this.
TEST(SummaryJson, listsTypesByByteValue)
{
    Summary s = testing::NoEpoch();
    // The names are given out of order, with one lower-case name and one underscore, so that
    // sorting by byte value has something to show.
    s.types = {{"gpxyz", {1, {}}}, {"GP_AB", {1, {}}}, {"GPZDA", {1, {}}}, {"AIVDM", {1, {}}}, {"GPAAM", {1, {}}}};
    const std::string json = SummaryJson(s);
    const std::string types = json.substr(json.find("\"types\""));
    // By byte value, 'Z' (0x5A) < '_' (0x5F) puts GPZDA before GP_AB, and 'G' (0x47) < 'g' (0x67)
    // puts GP_AB before gpxyz.
    EXPECT_EQ(keysInTextOrder(types, parsed(json)["types"].toObject()),
              (QStringList{"AIVDM", "GPAAM", "GPZDA", "GP_AB", "gpxyz"}));
}

// One float case: the legend names it in test output, value goes into the summary, and json is the
// exact text expected.
struct FloatCase {
    const char *legend;
    double value;
    const char *json;
};

// gtest calls this to print a parameter, so a failing case is named by its legend rather than
// shown as a byte dump.
void PrintTo(const FloatCase &c, std::ostream *out)
{
    *out << c.legend;
}

class SummaryJsonFloats : public ::testing::TestWithParam<FloatCase> {};

// The figures are quotients and sums: six digits would not read back as the same double.
TEST_P(SummaryJsonFloats, readBackAsTheSameDouble)
{
    Summary s = testing::NoEpoch();
    // NoEpoch leaves this figure null, so any number written there comes from this case.
    s.link.bytesPerSMean = GetParam().value;
    const std::string json = SummaryJson(s);
    // The comma after the number pins its end, so extra digits would not match. bytes_per_s_mean
    // is always followed by another key in link.
    const std::string expected = std::string("\"bytes_per_s_mean\": ") + GetParam().json + ",";
    EXPECT_NE(json.find(expected), std::string::npos) << json;
    EXPECT_EQ(parsed(json)["link"].toObject()["bytes_per_s_mean"].toDouble(), GetParam().value);
}

// 0.1 + 0.2 needs all 17 digits to read back and 1/3 needs 16. Whole numbers keep ".0" so they
// stay floats, and the extremes use the exponent form, with "+" for a positive exponent.
INSTANTIATE_TEST_SUITE_P(Values, SummaryJsonFloats, ::testing::Values(
    FloatCase{"a third", 1.0 / 3.0, "0.3333333333333333"},
    FloatCase{"a sum that is not 0.3", 0.1 + 0.2, "0.30000000000000004"},
    FloatCase{"a whole number stays a float", 71.0, "71.0"},
    FloatCase{"zero", 0.0, "0.0"},
    FloatCase{"a negative fraction", -121.31431616666667, "-121.31431616666667"},
    FloatCase{"decades in seconds", 903514492.995, "903514492.995"},
    FloatCase{"very small", 5e-324, "5e-324"},
    FloatCase{"very large", 1e300, "1e+300"}));

// One file-name case: raw bytes go in, json is the exact quoted text written, and read is the
// string a reader gets back.
struct NameCase {
    const char *legend;
    std::string bytes;
    std::string json; // the quoted string as written
    QString read;     // what a JSON reader reads
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.legend;
}

class SummaryJsonNames : public ::testing::TestWithParam<NameCase> {};

// The file is the name as given: bytes, which need not be UTF-8 nor free of quotes or controls.
TEST_P(SummaryJsonNames, giveValidUtf8Json)
{
    Summary s = testing::NoEpoch();
    s.file = GetParam().bytes;
    const std::string json = SummaryJson(s);
    // The comma after the name makes the match end at the closing quote.
    EXPECT_NE(json.find("\"file\": " + GetParam().json + ","), std::string::npos) << json;
    // The reader must get back the intended text, so the output has to be valid UTF-8 as well as
    // valid JSON.
    EXPECT_EQ(parsed(json)["file"].toString(), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Bytes, SummaryJsonNames, ::testing::Values(
    NameCase{"plain", "drive.log", "\"drive.log\"", "drive.log"},
    NameCase{"quote and backslash", "a\"b\\c", R"("a\"b\\c")", "a\"b\\c"},
    NameCase{"control bytes", std::string("\x01\t\n\r\b\f\x1f\x7f", 8), R"("\u0001\t\n\r\b\f\u001f)" "\x7f\"",
             QString::fromUtf8("\x01\t\n\r\b\f\x1f\x7f")},
    NameCase{"UTF-8 of two, three and four bytes", "gps-\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x9b\xb0",
             "\"gps-\xc3\xa9-\xe2\x82\xac-\xf0\x9f\x9b\xb0\"", QString::fromUtf16(u"gps-\u00e9-\u20ac-\U0001f6f0")},
    NameCase{"\\xff\\xfe: never UTF-8", "gps\xff\xfe", "\"gps\xef\xbf\xbd\xef\xbf\xbd\"",
             QString::fromUtf16(u"gps\ufffd\ufffd")},
    NameCase{"a stray continuation byte", "a\x80z", "\"a\xef\xbf\xbdz\"", QString::fromUtf16(u"a\ufffdz")},
    NameCase{"a sequence cut by the end", "gps\xc3", "\"gps\xef\xbf\xbd\"", QString::fromUtf16(u"gps\ufffd")},
    NameCase{"an overlong '/'", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\"", QString::fromUtf16(u"\ufffd\ufffd")},
    NameCase{"an encoded surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
             QString::fromUtf16(u"\ufffd\ufffd\ufffd")}));

} // namespace
} // namespace kx4::nmea
