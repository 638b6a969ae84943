// Fuzzes the sentence room. Each input is fed twice, in one piece and cut into pieces of sizes
// taken from its first bytes, and both must give the same figures; the figures must hold
// together (the judgements add up to the candidates, every epoch counted once per kind,
// dimension and source, a filled bar both used and in view), and the panel's epoch is asked
// for along the way.

#include "nmea/sentenceroom.h"
#include "tests/nmea/summarydescription.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string_view>

namespace {

using namespace kx4::nmea;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

template <typename Counts> std::int64_t Sum(const Counts &counts)
{
    return std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
}

void CheckConsistent(const Summary &s, std::size_t size)
{
    check(s.bytes == static_cast<std::int64_t>(size));
    const SentenceCounts &c = s.sentences;
    check(c.good + c.bad + c.malformed + c.missing == c.total);
    check(c.proprietary + c.encapsulated <= c.total && c.lowercaseHex <= c.good + c.bad);
    const LineCounts &l = s.lines;
    check(l.blank + l.notNmea <= l.total && l.unterminated <= 1 && l.stamped <= l.total);
    std::int64_t typed = 0;
    for (const auto &[address, type] : s.types)
        typed += type.count;
    check(typed == c.good);
    const std::int64_t epochs = s.utc.epochs;
    check(Sum(s.fix.byKind) == epochs && Sum(s.fix.byDimension) == epochs);
    check(Sum(s.satellites.usedSource) == epochs && s.fix.epochsWithFix <= epochs);
    check(s.fix.changes <= std::max<std::int64_t>(epochs - 1, 0));
    check(s.utc.start.has_value() == (epochs > 0) && s.utc.durationS.value_or(0) >= 0);
    const SatelliteFigures &sat = s.satellites;
    if (sat.filledMax) {
        check(sat.usedMax && *sat.filledMax <= *sat.usedMax);
        check(sat.inViewMax && *sat.filledMax <= *sat.inViewMax);
    }
    check(s.lastFix.has_value() == (s.fix.epochsWithFix > 0));
}

void CheckShown(const EpochView &view)
{
    std::int64_t used = 0;
    for (const SatelliteBar &bar : view.bars)
        used += bar.used ? 1 : 0;
    check(view.inView.value_or(0) == static_cast<std::int64_t>(view.bars.size()));
    if (view.usedSource == UsedSource::Gsa)
        check(used <= view.used.value_or(0));
    check(std::is_sorted(view.bars.begin(), view.bars.end(), [](const auto &a, const auto &b) {
        return a.system != b.system ? a.system < b.system : a.number < b.number;
    }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);

    SentenceRoom whole;
    whole.Feed(input);
    const Summary expected = whole.Figures("fuzz", 9600);
    CheckConsistent(expected, size);

    // Piece sizes from the first bytes, cycled: 1 to 256 bytes each. Host time runs 100 ms a
    // piece, so the panel's 300 ms and 10 s both come into play.
    const std::string_view sizes = input.substr(0, std::min<std::size_t>(8, input.size()));
    SentenceRoom pieces;
    std::size_t at = 0;
    std::int64_t hostMs = 0;
    for (std::size_t i = 0; at < size; ++i, hostMs += 100) {
        const std::size_t piece =
            sizes.empty() ? size : 1 + static_cast<unsigned char>(sizes[i % sizes.size()]);
        pieces.Feed(input.substr(at, piece), hostMs);
        at += piece;
        if (i % 16 == 0)
            CheckShown(pieces.Shown(hostMs + 50 * static_cast<std::int64_t>(i % 300)));
    }
    CheckShown(pieces.Shown(hostMs + 11'000));
    check(kx4::nmea::test::Describe(pieces.Figures("fuzz", 9600)) ==
          kx4::nmea::test::Describe(expected));
    return 0;
}
