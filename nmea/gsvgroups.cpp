/*
 * Assembles multi-part GSV sentences per talker and keeps the latest complete group for each
 * talker and signal pair. Take checks a sentence's shape and part number and appends its
 * satellites to the talker's Assembly; when the last part arrives, Complete copies them into a
 * kept slot. CloseEpoch later stamps those slots with time-line values and drops stale ones. Slots
 * past keptCount_ keep their vectors for reuse, and signals_ remembers every talker/signal pair
 * ever completed.
 */
#include "nmea/gsvgroups.h"

#include "nmea/fieldvalues.h"

#include <algorithm>

namespace kx4::nmea {

namespace {

constexpr std::int64_t kKeptMs = 10'000;

int SignalId(std::string_view field)
{
    // -2 marks a malformed signal field, distinct from -1, which means the sentence carries no
    // signal ID.
    if (field.size() != 1)
        return -2;
    const char c = field[0];
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -2;
}

std::string TalkerText(TalkerIndex talker)
{
    return std::string(NameOf(talker).View());
}

} // namespace

GsvGroups::Assembly &GsvGroups::AssemblyOf(TalkerIndex talker)
{
    for (Assembly &assembly : assemblies_)
        if (assembly.talker == talker)
            return assembly;
    // Appending can move the other assemblies, so a reference returned by an earlier call must not
    // be held across this one.
    assemblies_.push_back(Assembly{talker, 0, 0, -1, 0, {}});
    return assemblies_.back();
}

void GsvGroups::Take(TalkerIndex talker, const Fields &fields, std::int64_t epoch,
                     std::int64_t hostMs)
{
    const std::size_t n = fields.Count();
    // The three header fields are followed by quads of four, optionally followed by one signal ID.
    // So 19 fields is four quads, 20 is four quads plus a signal, and any other remainder is
    // rejected.
    if (n < 3 || (n - 3) % 4 > 1)
        return;
    const bool withSignal = (n - 3) % 4 == 1;
    const int signal = withSignal ? SignalId(fields[n]) : -1;
    if (signal == -2)
        return;
    const std::optional<std::int64_t> parts = Integer(fields[1]);
    const std::optional<std::int64_t> part = Integer(fields[2]);
    // There are at most nine parts, and the part number must lie in 1..parts.
    if (!parts || !part || *part < 1 || *part > *parts || *parts > 9)
        return;
    Assembly &assembly = AssemblyOf(talker);
    // Part 1 always starts a fresh group, discarding any unfinished one from this talker.
    if (*part == 1) {
        assembly.parts = *parts;
        assembly.reached = 1;
        assembly.signal = signal;
        assembly.partSignals = 0;
        assembly.satellites.clear();
    } else if (assembly.reached == *part - 1 && assembly.parts == *parts) {
        assembly.reached = *part;
    } else {
        assembly.reached = 0;
        assembly.parts = 0;
        return;
    }
    if (signal >= 0)
        assembly.partSignals |= static_cast<std::uint16_t>(1U << signal);
    const SystemHint hint = TalkerHint(NameOf(talker).View());
    const std::size_t quads = (withSignal ? n - 4 : n - 3) / 4;
    for (std::size_t q = 0; q < quads; ++q) {
        const std::optional<std::int64_t> id = Integer(fields[4 + q * 4]);
        if (!id || *id < 1 || *id > kMaxSatelliteId)
            continue;
        const std::optional<std::int64_t> snr = Integer(fields[7 + q * 4]);
        // An absent SNR, or one above 99, is stored as -1 (not tracked).
        const auto heard = static_cast<std::int16_t>(snr && *snr <= 99 ? *snr : -1);
        assembly.satellites.push_back({SatelliteOf(hint, *id), heard});
    }
    // A one-part sentence completes at once, even one with no quads, which yields an empty group.
    if (assembly.reached == assembly.parts)
        Complete(assembly, epoch, hostMs);
}

void GsvGroups::Complete(Assembly &assembly, std::int64_t epoch, std::int64_t hostMs)
{
    const auto kept = kept_.begin() + static_cast<std::ptrdiff_t>(keptCount_);
    auto group = std::find_if(kept_.begin(), kept, [&](const KeptGroup &g) {
        return g.talker == assembly.talker && g.signal == assembly.signal;
    });
    if (group == kept) {
        if (keptCount_ == kept_.size())
            kept_.emplace_back();
        // Reuses a parked slot past keptCount_ when one exists, so its satellite vector's capacity
        // is recycled.
        group = kept_.begin() + static_cast<std::ptrdiff_t>(keptCount_++);
    }
    group->talker = assembly.talker;
    group->signal = assembly.signal;
    group->satellites.assign(assembly.satellites.begin(), assembly.satellites.end());
    group->epoch = epoch;
    // The stamp is cleared so that the group counts as age zero until its epoch closes.
    group->stampT.reset();
    group->hostMs = hostMs;
    for (std::size_t signal = 0; signal < 16; ++signal)
        if ((assembly.partSignals >> signal) & 1U)
            signals_.set(static_cast<std::size_t>(assembly.talker) * 16 + signal);
    assembly.satellites.clear();
    assembly.reached = 0;
    assembly.parts = 0;
}

void GsvGroups::CloseEpoch(std::int64_t epoch, std::int64_t t)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keptCount_; ++i) {
        KeptGroup &group = kept_[i];
        // Groups completed in the closing epoch take its time t, while unstamped groups from later
        // epochs get age 0 and stay.
        if (group.epoch == epoch)
            group.stampT = t;
        const std::int64_t age = t - group.stampT.value_or(t);
        // For example, a group stamped at 5000 survives a close at 15000 but not one at 15001. A
        // negative age, from t going backwards, also drops the group.
        if (age > kKeptMs || age < 0)
            continue;
        // Swapping instead of erasing keeps the surviving groups in order and parks the dropped
        // ones, with their storage, past keptCount_.
        if (kept != i)
            std::swap(kept_[kept], group);
        ++kept;
    }
    keptCount_ = kept;
}

std::size_t GsvGroups::RetainedBytes() const
{
    // Counts capacities, including those of parked slots beyond keptCount_, because that memory
    // stays held.
    std::size_t bytes = assemblies_.capacity() * sizeof(Assembly) +
                        kept_.capacity() * sizeof(KeptGroup);
    for (const Assembly &assembly : assemblies_)
        bytes += assembly.satellites.capacity() * sizeof(HeardSatellite);
    for (const KeptGroup &group : kept_)
        bytes += group.satellites.capacity() * sizeof(HeardSatellite);
    return bytes;
}

std::vector<std::string> GsvGroups::Signals() const
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::vector<std::string> signals;
    for (std::size_t i = 0; i < signals_.size(); ++i)
        if (signals_.test(i))
            signals.push_back(TalkerText(static_cast<TalkerIndex>(i / 16)) + ":" + kHex[i % 16]);
    return signals;
}

} // namespace kx4::nmea
