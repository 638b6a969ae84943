/*
 * Turns a Summary into the text of one JSON object. One helper per group builds that group's
 * object and returns it as finished text, which the caller adds as an already-encoded value, so
 * each level of nesting is its own JsonObject. Each helper adds its keys in a fixed order. A group
 * that may be absent as a whole becomes the literal null rather than an object.
 */
#include "nmea/summaryjson.h"

#include "nmea/jsontext.h"

#include <cstddef>

namespace kx4::nmea {

namespace {

std::string lines(const LineCounts &l)
{
    return JsonObject()
        .Add("total", JsonInt(l.total))
        .Add("blank", JsonInt(l.blank))
        .Add("not_nmea", JsonInt(l.notNmea))
        .Add("noise_before_sentence", JsonInt(l.noiseBeforeSentence))
        .Add("stamped", JsonInt(l.stamped))
        .Add("unterminated", JsonInt(l.unterminated))
        .Text();
}

std::string sentences(const SentenceCounts &s)
{
    return JsonObject()
        .Add("total", JsonInt(s.total))
        .Add("good", JsonInt(s.good))
        .Add("bad", JsonInt(s.bad))
        .Add("malformed", JsonInt(s.malformed))
        .Add("missing", JsonInt(s.missing))
        .Add("lowercase_hex", JsonInt(s.lowercaseHex))
        .Add("over_82", JsonInt(s.over82))
        .Add("encapsulated", JsonInt(s.encapsulated))
        .Add("proprietary", JsonInt(s.proprietary))
        .Text();
}

// std::map<std::string, ...> already orders its keys by byte value.
std::string types(const std::map<std::string, TypeCount> &counts)
{
    // Each address becomes a key whose value is a nested object with its count and per-epoch rate.
    // The map's iteration order decides the order of these keys.
    JsonObject object;
    for (const auto &[address, type] : counts)
        object.Add(address, JsonObject()
                                .Add("count", JsonInt(type.count))
                                .Add("per_epoch", JsonFloat(type.perEpoch))
                                .Text());
    return object.Text();
}

std::string utc(const TimeLine &t)
{
    return JsonObject()
        .Add("epochs", JsonInt(t.epochs))
        .Add("dated", JsonBool(t.dated))
        .Add("start", JsonStringOrNull(t.start))
        .Add("end", JsonStringOrNull(t.end))
        .Add("duration_s", JsonFloat(t.durationS))
        .Add("steps_back", JsonInt(t.stepsBack))
        .Add("gaps", JsonInt(t.gaps))
        .Add("largest_step_s", JsonFloat(t.largestStepS))
        .Add("first_date", JsonStringOrNull(t.firstDate))
        .Add("last_date", JsonStringOrNull(t.lastDate))
        .Text();
}

// Every name of an enumeration with its count, in the enumeration's order.
template <typename Enum, std::size_t N>
std::string countsByName(const std::array<std::int64_t, N> &counts)
{
    // The index is cast back to Enum and named with JsonName, so the enumerators must run 0…N−1 in
    // the array's order. With FixKind, for example, counts[0] is written under the name of the
    // enumerator whose value is 0.
    JsonObject object;
    for (std::size_t i = 0; i < N; ++i)
        object.Add(JsonName(static_cast<Enum>(i)), JsonInt(counts[i]));
    return object.Text();
}

std::string fix(const FixFigures &f)
{
    return JsonObject()
        .Add("epochs_with_fix", JsonInt(f.epochsWithFix))
        .Add("percent_with_fix", JsonFloat(f.percentWithFix))
        .Add("by_kind", countsByName<FixKind>(f.byKind))
        .Add("by_dimension", countsByName<Dimension>(f.byDimension))
        .Add("changes", JsonInt(f.changes))
        .Add("first_fix_s", JsonFloat(f.firstFixS))
        .Add("longest_without_fix_s", JsonFloat(f.longestWithoutFixS))
        .Text();
}

std::string perSystem(const std::array<SystemSatellites, kSystemCount> &systems)
{
    JsonObject object;
    // The same rule as in countsByName: index i is cast to System, so perSystem must be laid out
    // in the enumeration's order, kSystemCount entries long.
    for (std::size_t i = 0; i < kSystemCount; ++i) {
        const SystemSatellites &s = systems[i];
        object.Add(JsonName(static_cast<System>(i)), JsonObject()
                                                         .Add("used_max", JsonInt(s.usedMax))
                                                         .Add("used_mean", JsonFloat(s.usedMean))
                                                         .Add("in_view_max", JsonInt(s.inViewMax))
                                                         .Add("in_view_mean", JsonFloat(s.inViewMean))
                                                         .Text());
    }
    return object.Text();
}

std::string satellites(const SatelliteFigures &s)
{
    // Each list element is encoded here (JsonInt for ids, JsonString for signals), so JsonList
    // receives finished JSON texts and only joins them.
    std::vector<std::string> ids;
    for (const std::int64_t id : s.gsaSystemIds)
        ids.push_back(JsonInt(id));
    std::vector<std::string> signals;
    for (const std::string &signal : s.gsvSignals)
        signals.push_back(JsonString(signal));
    return JsonObject()
        .Add("used_source", countsByName<UsedSource>(s.usedSource))
        .Add("gga_capped", JsonInt(s.ggaCapped))
        .Add("used_max", JsonInt(s.usedMax))
        .Add("used_mean", JsonFloat(s.usedMean))
        .Add("in_view_max", JsonInt(s.inViewMax))
        .Add("in_view_mean", JsonFloat(s.inViewMean))
        .Add("filled_max", JsonInt(s.filledMax))
        .Add("filled_mean", JsonFloat(s.filledMean))
        .Add("per_system", perSystem(s.perSystem))
        .Add("gsa_system_ids", JsonList(ids))
        .Add("gsv_signals", JsonList(signals))
        .Text();
}

std::string range(const std::optional<Range> &r)
{
    // An absent range is written as null in place of the whole object, not as an object of nulls.
    if (!r)
        return "null";
    return JsonObject()
        .Add("min", JsonFloat(r->min))
        .Add("mean", JsonFloat(r->mean))
        .Add("max", JsonFloat(r->max))
        .Text();
}

std::string dop(const DopFigures &d)
{
    return JsonObject()
        .Add("pdop", range(d.pdop))
        .Add("hdop", range(d.hdop))
        .Add("vdop", range(d.vdop))
        .Text();
}

std::string lastFix(const std::optional<LastFix> &f)
{
    // No last fix gives null for the whole group. Otherwise kind and dimension go through JsonName
    // and are then quoted as string values, whereas countsByName uses the same names as keys.
    if (!f)
        return "null";
    return JsonObject()
        .Add("utc", JsonString(f->utc))
        .Add("kind", JsonString(JsonName(f->kind)))
        .Add("dimension", JsonString(JsonName(f->dimension)))
        .Add("lat_deg", JsonFloat(f->latDeg))
        .Add("lon_deg", JsonFloat(f->lonDeg))
        .Add("alt_msl_m", JsonFloat(f->altMslM))
        .Add("speed_kn", JsonFloat(f->speedKn))
        .Add("course_deg", JsonFloat(f->courseDeg))
        .Add("used", JsonInt(f->used))
        .Add("hdop", JsonFloat(f->hdop))
        .Text();
}

std::string link(const LinkFigures &l)
{
    // Link figures are written as given, whether or not a baud was known for the recording.
    return JsonObject()
        .Add("txbuf_alloc", JsonInt(l.txbufAlloc))
        .Add("bytes_per_s_max", JsonInt(l.bytesPerSMax))
        .Add("bytes_per_s_mean", JsonFloat(l.bytesPerSMean))
        .Add("baud", JsonInt(l.baud))
        .Add("use_percent_max", JsonFloat(l.usePercentMax))
        .Add("use_percent_mean", JsonFloat(l.usePercentMean))
        .Text();
}

} // namespace

std::string SummaryJson(const Summary &summary)
{
    // The schema string names the layout of every key below, so a change to a key or its meaning
    // changes what a reader of that schema gets. The newline is appended after the closed object,
    // outside it.
    return JsonObject()
               .Add("schema", JsonString("kx4-nmea-summary/1"))
               .Add("file", JsonString(summary.file))
               .Add("bytes", JsonInt(summary.bytes))
               .Add("lines", lines(summary.lines))
               .Add("sentences", sentences(summary.sentences))
               .Add("types", types(summary.types))
               .Add("utc", utc(summary.utc))
               .Add("fix", fix(summary.fix))
               .Add("satellites", satellites(summary.satellites))
               .Add("dop", dop(summary.dop))
               .Add("last_fix", lastFix(summary.lastFix))
               .Add("link", link(summary.link))
               .Text()
           + '\n';
}

} // namespace kx4::nmea
