/*
 * Finds a needle's bytes in a TextStore whose bytes are held in chunks. SearchNeedle holds the
 * needle, folded to small letters when case is ignored, and finds it inside one string view,
 * forward with FirstIn or backward with LastIn. FindForward and FindBackward run those searches
 * chunk by chunk, trying the starts that cross a chunk's end on a copied seam. TextSearch walks
 * the store from a start position in budgeted steps and wraps around it once, and MatchCount
 * counts matches from the store's start that do not overlap.
 */
#include "textview/textsearch.h"

#include <algorithm>
#include <cstring>

namespace kx4 {

namespace {

constexpr auto npos = std::string_view::npos;

// The capital that folds to `folded`, or `folded` itself when none does.
unsigned char capitalOf(unsigned char folded)
{
    // Subtracting 0x20 undoes FoldLatin1's shift, and the result is kept only if it folds back:
    // 'a' gives 'A', and a byte that no capital folds to stays as it is. The test for 0x20 or more
    // keeps the subtraction from wrapping.
    const auto capital = static_cast<unsigned char>(folded - 0x20);
    return folded >= 0x20 && capital != folded && FoldLatin1(capital) == folded ? capital : folded;
}

// The first `byte` in text[from, last], or npos.
std::size_t findByte(std::string_view text, unsigned char byte, std::size_t from, std::size_t last)
{
    // last is inclusive, so from == last still searches one byte, and a from past last finds
    // nothing.
    if (from > last)
        return npos;
    const void *found = std::memchr(text.data() + from, byte, last - from + 1);
    return found ? std::size_t(static_cast<const char *>(found) - text.data()) : npos;
}

} // namespace

unsigned char FoldLatin1(unsigned char byte)
{
    // ASCII capitals, and bytes 0xC0 to 0xDE except 0xD7, are shifted by 0x20; every other byte
    // comes back unchanged.
    const bool capital = (byte >= 'A' && byte <= 'Z') || (byte >= 0xc0 && byte <= 0xde && byte != 0xd7);
    return capital ? byte + 0x20 : byte;
}

SearchNeedle::SearchNeedle(std::string bytes, bool caseSensitive)
    : m_bytes(std::move(bytes)), m_caseSensitive(caseSensitive)
{
    // The needle is folded once here, so equalAt only has to fold the text's bytes.
    if (!m_caseSensitive)
        for (char &c : m_bytes)
            c = char(FoldLatin1(static_cast<unsigned char>(c)));
}

bool SearchNeedle::equalAt(std::string_view text, std::size_t at) const
{
    // The caller must make sure that at + size() is within the text, because no bounds are checked
    // here.
    for (std::size_t i = 0; i < m_bytes.size(); ++i)
        if (FoldLatin1(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(m_bytes[i]))
            return false;
    return true;
}

std::size_t SearchNeedle::FirstIn(std::string_view text, std::size_t from) const
{
    // An empty needle never matches, and neither does one longer than the text.
    if (m_bytes.empty() || text.size() < m_bytes.size())
        return npos;
    if (m_caseSensitive)
        return text.find(m_bytes, from);
    // Only where the first byte matches in either case is the rest compared: memchr skips the
    // bytes between far faster than folding each of them.
    const std::size_t last = text.size() - m_bytes.size();
    // Example: a needle folded to "ab" searched in "xAb": the small cursor finds no 'a', the
    // capital cursor finds 'A' at 1, and equalAt folds "Ab" into a match.
    const auto small = static_cast<unsigned char>(m_bytes[0]), capital = capitalOf(small);
    std::size_t nextSmall = findByte(text, small, from, last);
    std::size_t nextCapital = capital != small ? findByte(text, capital, from, last) : npos;
    while (nextSmall != npos || nextCapital != npos) {
        // npos is the largest size_t, so a cursor that has run out never wins the min.
        const std::size_t at = std::min(nextSmall, nextCapital);
        if (equalAt(text, at))
            return at;
        // Only the cursor that gave the failed candidate moves on.
        if (at == nextSmall)
            nextSmall = findByte(text, small, at + 1, last);
        else
            nextCapital = findByte(text, capital, at + 1, last);
    }
    return npos;
}

std::size_t SearchNeedle::LastIn(std::string_view text, std::size_t end) const
{
    if (m_bytes.empty() || text.size() < m_bytes.size() || end == 0)
        return npos;
    // The latest start that lies before end and still fits inside the text.
    std::size_t at = std::min(end - 1, text.size() - m_bytes.size());
    if (m_caseSensitive)
        return text.rfind(m_bytes, at);
    // Without the case-sensitive path, every position down to 0 is compared in turn.
    for (;; --at) {
        if (equalAt(text, at))
            return at;
        if (at == 0)
            return npos;
    }
}

// Matches that lie inside one chunk are found in the chunk's own bytes; the few candidates
// within a needle's length of a chunk's end are tried on a copy of the bytes across the seam.
qint64 FindForward(const TextStore &store, const SearchNeedle &needle, qint64 from, qint64 to)
{
    const auto n = qint64(needle.Size());
    // to bounds where matches start; a match starting before it may run past it, but never past
    // the store's end.
    to = std::min(to, store.ByteSize() - n + 1);
    from = std::max<qint64>(from, 0);
    if (n == 0 || from >= to)
        return -1;
    for (int c = store.ChunkOf(from); from < to; ++c) {
        const TextStore::ChunkView chunk = store.ChunkAt(c);
        const qint64 end = chunk.firstByte + qint64(chunk.bytes.size());
        // The inner search only sees matches that lie wholly inside this chunk and start before
        // to.
        const qint64 innerEnd = std::min(end, to + n - 1);
        const std::size_t inner = needle.FirstIn(
            chunk.bytes.substr(std::size_t(from - chunk.firstByte), std::size_t(innerEnd - from)));
        if (inner != npos)
            return from + qint64(inner);
        // These are the starts whose match crosses the chunk's end. Example: with n = 4 and a
        // chunk ending at 100, starts 97 to 99 are tried on a copy of bytes 97 to 102.
        const qint64 seamFrom = std::max(from, end - n + 1), seamTo = std::min(to, end);
        if (seamFrom < seamTo) {
            const std::string seam = store.Bytes(seamFrom, seamTo + n - 1);
            const std::size_t at = needle.FirstIn(seam);
            if (at != npos)
                return seamFrom + qint64(at);
        }
        from = end;
    }
    return -1;
}

qint64 FindBackward(const TextStore &store, const SearchNeedle &needle, qint64 from, qint64 to)
{
    const auto n = qint64(needle.Size());
    to = std::min(to, store.ByteSize() - n + 1);
    from = std::max<qint64>(from, 0);
    if (n == 0 || from >= to)
        return -1;
    // Chunks are walked from the one holding the last allowed start down towards the first.
    for (int c = store.ChunkOf(to - 1); c >= 0 && from < to; --c) {
        const TextStore::ChunkView chunk = store.ChunkAt(c);
        const qint64 end = chunk.firstByte + qint64(chunk.bytes.size());
        const qint64 low = std::max(from, chunk.firstByte);
        const qint64 seamFrom = std::max(low, end - n + 1);
        // Inside one chunk the seam's starts are the latest, so they are tried before the inner
        // ones to return the last match.
        if (seamFrom < to) {
            const std::string seam = store.Bytes(seamFrom, to + n - 1);
            // LastIn's end argument keeps the starts below to.
            const std::size_t at = needle.LastIn(seam, std::size_t(to - seamFrom));
            if (at != npos)
                return seamFrom + qint64(at);
        }
        // The starts whose match fits inside this chunk and that lie below to.
        const qint64 innerTo = std::min(to, end - n + 1);
        if (low < innerTo) {
            const std::size_t at = needle.LastIn(
                chunk.bytes.substr(std::size_t(low - chunk.firstByte), std::size_t(innerTo - low + n - 1)),
                std::size_t(innerTo - low));
            if (at != npos)
                return low + qint64(at);
        }
        // Earlier chunks only search starts before this chunk.
        to = chunk.firstByte;
    }
    return -1;
}

TextSearch::TextSearch(const TextStore &store, SearchNeedle needle, qint64 from, SearchDirection direction)
    : m_store(store), m_needle(std::move(needle)), m_from(std::clamp<qint64>(from, 0, store.ByteSize())), m_at(m_from),
      m_direction(direction)
{
}

TextSearch::Result TextSearch::Step(qint64 budget)
{
    // A budget of 0 or less is raised to 1.
    budget = std::max<qint64>(budget, 1);
    // The size is read at each step, so bytes appended in the meantime are searched before a
    // forward walk wraps.
    const qint64 size = m_store.ByteSize();
    if (m_direction == SearchDirection::Forward) {
        // Forward walks go from m_from to the end, then wrap once to 0 and stop at m_from.
        // Example: starting at 100 in 1000 bytes with a large budget, the first step scans 100 to
        // 1000 and returns Continue at 0, and the next scans 0 to 100.
        const qint64 end = m_wrapped ? m_from : size;
        const qint64 stop = std::min(end, m_at + budget);
        const qint64 found = FindForward(m_store, m_needle, m_at, stop);
        if (found >= 0)
            return {Result::Match, found};
        m_at = stop;
        if (m_at >= end) {
            // A walk that started at 0 has nothing to wrap to.
            if (m_wrapped || m_from == 0)
                return {Result::NoMatch, -1};
            m_wrapped = true;
            m_at = 0;
        }
        return {Result::Continue, m_at};
    }
    // The backward walk mirrors this: from m_from down to 0, then from the end down to m_from.
    const qint64 end = m_wrapped ? m_from : 0;
    const qint64 stop = std::max(end, m_at - budget);
    const qint64 found = FindBackward(m_store, m_needle, stop, m_at);
    if (found >= 0)
        return {Result::Match, found};
    m_at = stop;
    if (m_at <= end) {
        // A walk that started at the end covered everything in its first pass.
        if (m_wrapped || m_from == size)
            return {Result::NoMatch, -1};
        m_wrapped = true;
        m_at = size;
    }
    return {Result::Continue, m_at};
}

MatchCount::MatchCount(const TextStore &store, SearchNeedle needle) : m_store(store), m_needle(std::move(needle)) {}

bool MatchCount::Done() const
{
    // Done when the needle is empty or no start is left where it would still fit.
    return m_needle.Size() == 0 || m_at + qint64(m_needle.Size()) > m_store.ByteSize();
}

bool MatchCount::Step(qint64 budget)
{
    // The budget bounds the starts scanned in this step, and it is at least one byte.
    const qint64 stop = std::min(m_store.ByteSize(), m_at + std::max<qint64>(budget, 1));
    while (!Done() && m_at < stop) {
        const qint64 found = FindForward(m_store, m_needle, m_at, stop);
        if (found < 0) {
            m_at = stop;
            break;
        }
        ++m_count;
        // The next search begins after this match's end, so matches that overlap it are not
        // counted: "aaa" holds one "aa".
        m_at = found + qint64(m_needle.Size());
    }
    return Done();
}

} // namespace kx4
