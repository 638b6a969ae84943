#pragma once
// Searching a TextStore in slices, so the window never stalls on a large view: each step
// examines at most a given number of candidate positions and then says where it got to.
//
// A needle is a byte string, matched case-sensitively or with Latin-1 case folding (A-Z and
// the accented capitals 0xC0-0xDE but 0xD7 fold to their small letters). A match may span
// chunks and lines. The positions a search holds go stale when the store is edited (not when
// lines are appended): the caller starts a new one when TextStore::EditCount() changed.
//
// Functions
//   FindForward(store, needle, from, to)   the first match that starts in [from, to), or -1.
//   FindBackward(store, needle, from, to)  the last match that starts in [from, to), or -1.
//   TextSearch::Step(budget)               the next slice of a search from a position in one
//                                          direction over the whole store, wrapping around once:
//                                          a match, no match anywhere, or where it continues.
//   MatchCount::Step(budget)               counts the matches that do not overlap, a slice at a
//                                          time; Count() so far, Done() once the whole store is.

#include "textview/textstore.h"

#include <functional>
#include <string>

namespace kx4 {

class SearchNeedle final {
public:
    SearchNeedle(std::string bytes, bool caseSensitive);
    const std::string &Bytes() const { return m_bytes; }
    std::size_t Size() const { return m_bytes.size(); }
    bool CaseSensitive() const { return m_caseSensitive; }
    // The first / last match within `text` at or after `from` / starting before `end`, or npos.
    std::size_t FirstIn(std::string_view text, std::size_t from = 0) const;
    std::size_t LastIn(std::string_view text, std::size_t end) const;

private:
    bool equalAt(std::string_view text, std::size_t at) const;

    std::string m_bytes; // folded when not case-sensitive
    bool m_caseSensitive;
};

// Latin-1's small letter for a capital, every other byte unchanged.
unsigned char FoldLatin1(unsigned char byte);

qint64 FindForward(const TextStore &store, const SearchNeedle &needle, qint64 from, qint64 to);
qint64 FindBackward(const TextStore &store, const SearchNeedle &needle, qint64 from, qint64 to);

enum class SearchDirection { Forward, Backward };

class TextSearch final {
public:
    struct Result {
        enum Outcome { Match, NoMatch, Continue } outcome;
        qint64 position; // the match's start, or where the next step goes on
    };

    // Forward: matches starting at `from` or later, then from the start. Backward: matches
    // starting before `from`, then from the end.
    TextSearch(const TextStore &store, SearchNeedle needle, qint64 from, SearchDirection direction);
    Result Step(qint64 budget);

private:
    const TextStore &m_store;
    SearchNeedle m_needle;
    qint64 m_from;
    qint64 m_at;
    bool m_wrapped = false;
    SearchDirection m_direction;
};

class MatchCount final {
public:
    MatchCount(const TextStore &store, SearchNeedle needle);
    // Examines up to `budget` more positions; true once the whole store is counted.
    bool Step(qint64 budget);
    qint64 Count() const { return m_count; }
    bool Done() const;

private:
    const TextStore &m_store;
    SearchNeedle m_needle;
    qint64 m_at = 0;
    qint64 m_count = 0;
};

} // namespace kx4
