/*
 * Turns a Summary into plain text for tests that compare the figures of two streams and show them
 * when they differ. The detail::Text overloads give each kind of figure one form: integers in
 * decimal, strings as they are, empty optionals as null, Ranges as min, mean and max, and doubles
 * through %.17g so that two different doubles never print alike. Describe writes the groups in a
 * fixed order, one labelled line each, with per-system figures on indented lines. It prints bare
 * counts directly and passes every optional through Text.
 */
#pragma once
// Every figure of a summary on one line each, floats with 17 digits: what the tests compare
// when two streams must give the same figures, and what a failure shows.

#include "nmea/summary.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace kx4::nmea::test {

namespace detail {

// Seventeen significant digits tell any two doubles apart. The longest output, a negative number
// with a three-digit exponent, stays well under 40 bytes.
inline std::string Text(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
inline std::string Text(std::int64_t value) { return std::to_string(value); }
inline std::string Text(const std::string &value) { return value; }
// For optional<Range> the non-template overload below is chosen over this template, because
// overload resolution prefers a non-template on an equal match.
template <typename T> std::string Text(const std::optional<T> &value)
{
    return value ? Text(*value) : std::string("null");
}
inline std::string Text(const std::optional<Range> &range)
{
    return range ? Text(range->min) + " " + Text(range->mean) + " " + Text(range->max) : "null";
}

} // namespace detail

inline std::string Describe(const Summary &s)
{
    using detail::Text;
    std::ostringstream out;
    // Counts are printed bare, in field order and separated by single spaces, so a failure has to
    // be read by position against the struct's fields.
    out << "bytes " << s.bytes << "\nlines " << s.lines.total << ' ' << s.lines.blank << ' '
        << s.lines.notNmea << ' ' << s.lines.noiseBeforeSentence << ' ' << s.lines.stamped << ' '
        << s.lines.unterminated << "\nsentences " << s.sentences.total << ' ' << s.sentences.good
        << ' ' << s.sentences.bad << ' ' << s.sentences.malformed << ' ' << s.sentences.missing
        << ' ' << s.sentences.lowercaseHex << ' ' << s.sentences.over82 << ' '
        << s.sentences.encapsulated << ' ' << s.sentences.proprietary << "\ntypes";
    // perEpoch goes through Text because it is empty when the stream has no epoch, as in the
    // NoEpoch fixture.
    for (const auto &[address, type] : s.types)
        out << ' ' << address << '=' << type.count << '/' << Text(type.perEpoch);
    const TimeLine &u = s.utc;
    out << "\nutc " << u.epochs << ' ' << u.dated << ' ' << Text(u.start) << ' ' << Text(u.end)
        << ' ' << Text(u.durationS) << ' ' << u.stepsBack << ' ' << u.gaps << ' '
        << Text(u.largestStepS) << ' ' << Text(u.firstDate) << ' ' << Text(u.lastDate);
    const FixFigures &f = s.fix;
    out << "\nfix " << f.epochsWithFix << ' ' << Text(f.percentWithFix) << " kinds";
    // Kind and dimension counts are printed by index with no names, in the order of their enums.
    for (const auto count : f.byKind)
        out << ' ' << count;
    out << " dimensions";
    for (const auto count : f.byDimension)
        out << ' ' << count;
    out << ' ' << f.changes << ' ' << Text(f.firstFixS) << ' ' << Text(f.longestWithoutFixS);
    const SatelliteFigures &sat = s.satellites;
    out << "\nsatellites sources";
    for (const auto count : sat.usedSource)
        out << ' ' << count;
    out << " capped " << sat.ggaCapped << " used " << Text(sat.usedMax) << ' '
        << Text(sat.usedMean) << " in view " << Text(sat.inViewMax) << ' ' << Text(sat.inViewMean)
        << " filled " << Text(sat.filledMax) << ' ' << Text(sat.filledMean);
    for (std::size_t i = 0; i < kSystemCount; ++i) {
        const SystemSatellites &system = sat.perSystem[i];
        // Each system's line starts with its JSON name, so a differing line can be told apart
        // without counting.
        out << "\n  " << JsonName(static_cast<System>(i)) << ' ' << Text(system.usedMax) << ' '
            << Text(system.usedMean) << ' ' << Text(system.inViewMax) << ' '
            << Text(system.inViewMean);
    }
    out << "\n  ids";
    for (const auto id : sat.gsaSystemIds)
        out << ' ' << id;
    out << " signals";
    for (const auto &signal : sat.gsvSignals)
        out << ' ' << signal;
    out << "\ndop " << Text(s.dop.pdop) << " | " << Text(s.dop.hdop) << " | " << Text(s.dop.vdop);
    out << "\nlast fix ";
    // An empty lastFix gives the single word null in place of all ten fields.
    if (const auto &l = s.lastFix)
        out << l->utc << ' ' << JsonName(l->kind) << ' ' << JsonName(l->dimension) << ' '
            << Text(l->latDeg) << ' ' << Text(l->lonDeg) << ' ' << Text(l->altMslM) << ' '
            << Text(l->speedKn) << ' ' << Text(l->courseDeg) << ' ' << Text(l->used) << ' '
            << Text(l->hdop);
    else
        out << "null";
    const LinkFigures &k = s.link;
    // The link line ends with a newline like every other line, so two descriptions of equal
    // summaries match byte for byte.
    out << "\nlink " << k.txbufAlloc << ' ' << Text(k.bytesPerSMax) << ' ' << Text(k.bytesPerSMean)
        << ' ' << Text(k.baud) << ' ' << Text(k.usePercentMax) << ' ' << Text(k.usePercentMean)
        << '\n';
    return out.str();
}

} // namespace kx4::nmea::test
