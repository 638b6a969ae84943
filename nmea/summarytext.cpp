/*
 * Renders a Summary as lines for people. Each group's helper builds one line whose label line()
 * pads to a 12-character column; the satellites group may add a second line, indented to the same
 * column. Absent values print as an em dash and negative numbers with U+2212. Decimals are rounded
 * by fixed() from the shortest decimal form, so the text shows the same figures as the JSON. When
 * the time line has no epochs, the five epoch-based groups each print an explanation instead.
 */
#include "nmea/summarytext.h"

#include "nmea/utf8text.h"

#include <array>
#include <cmath>
#include <charconv>
#include <cstddef>
#include <utility>
#include <vector>

namespace kx4::nmea {

namespace {

const std::string kNull = "—";
const std::string kDot = " · ";
// Its width is the label column: line() pads each label to it, and the second satellites line
// starts with it, so values align.
const std::string kIndent(12, ' ');
const std::string kNoEpoch = "— (no epoch: no good RMC, GGA or GNS with a time)";

// These tables are indexed by the enumerations' values, so the words must stay in the enumerators'
// order; lastFixLine and nonZero index them directly.
constexpr std::array<const char *, kFixKindCount> kKindWords = {
    "No fix", "GPS", "DGPS", "PPS", "RTK fixed", "RTK float", "DR", "Manual", "Simulator", "unknown"};
constexpr std::array<const char *, kDimensionCount> kDimensionWords = {"no fix", "2D", "3D", "unknown"};
constexpr std::array<const char *, kUsedSourceCount> kSourceWords = {"GSA", "GNS", "GGA", "none"};
constexpr std::array<const char *, kSystemCount> kSystemWords = {
    "GPS", "GLONASS", "Galileo", "BeiDou", "QZSS", "NavIC", "SBAS", "other"};

// `digits` decimals of the shortest decimal that reads back as `value`, rounded half away from
// zero, as a reader of the JSON's figure would round it (44.0690135 gives 44.069014, where the
// binary value just below it would give 44.069013); a negative value with the minus sign
// U+2212, and no sign on a value that rounds to zero.
std::string fixed(double value, int digits)
{
    std::array<char, 400> text{}; // the digits of the largest double and its decimals
    // to_chars in fixed format without a precision gives the shortest decimal that reads back as
    // the same double. It works on the magnitude, so rounding ignores the sign, which is added at
    // the end.
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), std::fabs(value), std::chars_format::fixed).ptr;
    std::string shortest(text.data(), end);
    // An integral value prints without a point, so one is added before the decimals are padded.
    if (shortest.find('.') == std::string::npos)
        shortest += '.';
    const std::size_t point = shortest.find('.');
    // Padding with digits+1 zeros guarantees the first dropped digit exists. For example, 2.5 with
    // 2 digits becomes 2.5000 and prints 2.50.
    shortest.append(std::size_t(digits) + 1, '0');
    std::string printed = shortest.substr(0, point + 1 + std::size_t(digits));
    // Rounding adds one at the last kept digit when the first dropped digit is 5 or more, carrying
    // through 9s and skipping the point. A carry out of the first digit prepends 1. For example,
    // 9.96 with 1 digit keeps 9.9, carries to 0.0 and becomes 10.0.
    if (shortest[point + 1 + std::size_t(digits)] >= '5') {
        std::size_t i = printed.size();
        while (i > 0) {
            char &digit = printed[--i];
            if (digit == '.')
                continue;
            if (digit != '9') {
                ++digit;
                break;
            }
            digit = '0';
            if (i == 0)
                printed.insert(0, "1");
        }
    }
    // With no decimals the point is last and is dropped. For example, 3.6 keeps "3.", rounds to
    // "4." and prints 4.
    if (digits == 0)
        printed.pop_back();
    // A value that rounds to all zeros gets no sign. For example, −0.004 with 2 digits prints
    // 0.00, and −0.0 likewise.
    const bool zero = printed.find_first_of("123456789") == std::string::npos;
    return std::signbit(value) && !zero ? "−" + printed : printed;
}

std::string fixed(std::optional<double> value, int digits)
{
    // Absent values print as the em dash, never as a number.
    return value ? fixed(*value, digits) : kNull;
}

std::string whole(std::optional<std::int64_t> value)
{
    return value ? std::to_string(*value) : kNull;
}

std::string count(std::int64_t n, const char *one, const char *many)
{
    // Only exactly 1 takes the singular; 0 and 2 take the plural.
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

std::string joined(const std::vector<std::string> &parts, const std::string &separator)
{
    std::string text;
    // The separator goes before every part but the first; an empty list gives an empty string.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : separator) + parts[i];
    return text;
}

// "GPS 72, No fix 3": the non-zero counts of an enumeration, in its order.
template <std::size_t N>
std::string nonZero(const std::array<std::int64_t, N> &counts, const std::array<const char *, N> &words)
{
    // When every count is zero the result is empty, which fixLine and satellitesLines test to drop
    // the part.
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < N; ++i)
        if (counts[i] != 0)
            parts.push_back(std::string(words[i]) + ' ' + std::to_string(counts[i]));
    return joined(parts, ", ");
}

std::string line(const std::string &label, const std::string &value)
{
    std::string text = label;
    // resize pads a short label with spaces to the indent; it would cut a longer one. The labels
    // here have at most 10 characters, so at least two spaces separate label and value.
    text.resize(kIndent.size(), ' ');
    return text + value + '\n';
}

std::string fileLine(const Summary &s)
{
    const LineCounts &l = s.lines;
    // Stamped and unterminated counts appear only when non-zero; the other three kinds always
    // print. ValidUtf8 keeps a file name that is not UTF-8 printable.
    std::string kinds = std::to_string(l.notNmea) + " not NMEA, " + std::to_string(l.noiseBeforeSentence)
                        + " with noise before a sentence, " + std::to_string(l.blank) + " blank";
    if (l.stamped != 0)
        kinds += ", " + std::to_string(l.stamped) + " stamped";
    if (l.unterminated != 0)
        kinds += ", " + std::to_string(l.unterminated) + " unterminated";
    return line("File", ValidUtf8(s.file) + kDot + count(s.bytes, "byte", "bytes") + kDot
                            + count(l.total, "line", "lines") + " (" + kinds + ")");
}

std::string sentencesLine(const SentenceCounts &c)
{
    return line("Sentences", std::to_string(c.total) + ": " + std::to_string(c.good) + " good" + kDot
                                 + std::to_string(c.bad) + " bad" + kDot + std::to_string(c.malformed)
                                 + " malformed" + kDot + std::to_string(c.missing) + " no checksum" + kDot
                                 + std::to_string(c.lowercaseHex) + " lower-case hex" + kDot
                                 + std::to_string(c.over82) + " over 82 bytes" + kDot
                                 + std::to_string(c.encapsulated) + " AIS" + kDot
                                 + std::to_string(c.proprietary) + " proprietary");
}

std::string seconds(std::optional<double> value)
{
    return value ? fixed(*value, 1) + " s" : kNull;
}

std::string utcLine(const TimeLine &t)
{
    // Start and end are the time line's own texts; an absent one prints as the dash on its side of
    // the arrow.
    return line("UTC", t.start.value_or(kNull) + " → " + t.end.value_or(kNull) + kDot + seconds(t.durationS)
                           + kDot + count(t.epochs, "epoch", "epochs") + kDot
                           + count(t.gaps, "gap", "gaps") + " > 3 s" + kDot
                           + count(t.stepsBack, "step back", "steps back") + kDot + "largest step "
                           + seconds(t.largestStepS));
}

std::string fixLine(const FixFigures &f)
{
    const std::string kinds = nonZero(f.byKind, kKindWords);
    const std::string dimensions = nonZero(f.byDimension, kDimensionWords);
    // An empty kind list drops the parentheses, while an empty dimension list prints the dash.
    return line("Fix", fixed(f.percentWithFix, 1) + " % of epochs" + (kinds.empty() ? "" : " (" + kinds + ")")
                           + kDot + (dimensions.empty() ? kNull : dimensions) + kDot + "first fix after "
                           + seconds(f.firstFixS) + kDot + "longest without " + seconds(f.longestWithoutFixS)
                           + kDot + count(f.changes, "change", "changes"));
}

std::string satellitesLines(const SatelliteFigures &s)
{
    const std::string sources = nonZero(s.usedSource, kSourceWords);
    std::string text = line(
        "Satellites", "used max " + whole(s.usedMax) + ", mean " + fixed(s.usedMean, 1)
                          + (sources.empty() ? "" : " (" + sources + ")") + kDot + "in view max "
                          + whole(s.inViewMax) + ", mean " + fixed(s.inViewMean, 1) + kDot + "filled max "
                          + whole(s.filledMax) + kDot + "GGA capped at 12 in "
                          + count(s.ggaCapped, "epoch", "epochs"));
    std::vector<std::string> systems;
    for (std::size_t i = 0; i < kSystemCount; ++i) {
        const SystemSatellites &system = s.perSystem[i];
        // A system that none of the epochs used or saw is left out.
        if (system.usedMax.value_or(0) > 0 || system.inViewMax.value_or(0) > 0)
            systems.push_back(std::string(kSystemWords[i]) + ' ' + whole(system.usedMax) + '/'
                              + whole(system.inViewMax));
    }
    if (!systems.empty())
        text += kIndent + joined(systems, kDot) + '\n';
    return text;
}

std::string dopLine(const DopFigures &d)
{
    std::vector<std::string> parts;
    // Only the first range that is present says "mean"; later ones show the bare number. For
    // example: "PDOP — · HDOP 0.80–1.10 (mean 0.95) · VDOP 1.00–1.50 (1.20)".
    bool meanSaid = false;
    const std::array<std::pair<const char *, const std::optional<Range> *>, 3> ranges = {
        {{"PDOP", &d.pdop}, {"HDOP", &d.hdop}, {"VDOP", &d.vdop}}};
    for (const auto &[name, range] : ranges) {
        if (!*range) {
            parts.push_back(std::string(name) + ' ' + kNull);
            continue;
        }
        const Range &r = **range;
        parts.push_back(std::string(name) + ' ' + fixed(r.min, 2) + "–" + fixed(r.max, 2) + " ("
                        + (meanSaid ? "" : "mean ") + fixed(r.mean, 2) + ")");
        meanSaid = true;
    }
    return line("DOP", joined(parts, kDot));
}

std::string lastFixLine(const std::optional<LastFix> &f)
{
    if (!f)
        return line("Last fix", kNull);
    // Unknown prints the dash rather than the table's word "unknown".
    const std::string dimension = f->dimension == Dimension::Unknown
                                      ? kNull
                                      : kDimensionWords[static_cast<std::size_t>(f->dimension)];
    const std::string position =
        f->latDeg || f->lonDeg ? fixed(f->latDeg, 6) + ' ' + fixed(f->lonDeg, 6) : kNull;
    std::string text = f->utc + ' ' + kKindWords[static_cast<std::size_t>(f->kind)] + ' ' + dimension + kDot
                       + position + kDot + fixed(f->altMslM, 1) + " m MSL" + kDot + fixed(f->speedKn, 1)
                       + " kn";
    // An absent course is left out entirely rather than printed as a dash.
    if (f->courseDeg)
        text += kDot + fixed(*f->courseDeg, 1) + "°";
    return line("Last fix", text + kDot + "used " + whole(f->used) + kDot + "HDOP " + fixed(f->hdop, 2));
}

std::string linkLine(const LinkFigures &l)
{
    std::string max = "max " + whole(l.bytesPerSMax) + " B/s";
    std::string mean = "mean " + fixed(l.bytesPerSMean, 1) + " B/s";
    // Without a baud, the percentages, which are shares of the line speed, are left out.
    if (l.baud) {
        max += " (" + fixed(l.usePercentMax, 1) + " % of " + std::to_string(*l.baud) + " baud)";
        mean += " (" + fixed(l.usePercentMean, 1) + " %)";
    }
    return line("Link", max + kDot + mean + kDot + "txbuf alloc " + std::to_string(l.txbufAlloc));
}

std::string typesLine(const std::map<std::string, TypeCount> &types)
{
    std::vector<std::string> parts;
    // "/epoch" is written only when the first entry in map order has a rate; later rates are bare.
    // For example: "GPGGA 60 (1.00/epoch) · GPGSV 180 (3.00)".
    for (const auto &[address, type] : types) {
        std::string part = ValidUtf8(address) + ' ' + std::to_string(type.count);
        if (type.perEpoch)
            part += " (" + fixed(*type.perEpoch, 2) + (parts.empty() ? "/epoch)" : ")");
        parts.push_back(part);
    }
    return line("Types", parts.empty() ? kNull : joined(parts, kDot));
}

} // namespace

std::string SummaryText(const Summary &summary)
{
    std::string text = fileLine(summary) + sentencesLine(summary.sentences);
    // With no epochs, the epoch-based groups have nothing to report, so each prints kNoEpoch in
    // its place.
    if (summary.utc.epochs == 0) {
        for (const char *label : {"UTC", "Fix", "Satellites", "DOP", "Last fix"})
            text += line(label, kNoEpoch);
    } else {
        text += utcLine(summary.utc) + fixLine(summary.fix) + satellitesLines(summary.satellites)
                + dopLine(summary.dop) + lastFixLine(summary.lastFix);
    }
    // Link and types always print, with or without epochs.
    return text + linkLine(summary.link) + typesLine(summary.types);
}

} // namespace kx4::nmea
