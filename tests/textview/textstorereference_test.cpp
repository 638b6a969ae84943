// The store against a plain byte string (storemodel.h) over random walks of appends, edits
// anywhere, clears and saves, with small chunks so that nearly every edit meets a seam: bytes,
// lines, stamps, positions and searches must come out the same after every step.

#include "storemodel.h"
#include "textview/textsearch.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

using kx4::FindBackward;
using kx4::FindForward;
using kx4::MatchCount;
using kx4::SearchDirection;
using kx4::SearchNeedle;
using kx4::TextSearch;
using kx4::TextStore;
using kx4::kChunkBytes;
using kx4::kNoStamp;

namespace {

// Bytes dense with what the store must get right: line feeds, carriage returns, CR LF, zero
// bytes, high bytes, letters of both cases.
std::string randomBytes(std::mt19937 &random, std::size_t maxLength, bool lineFeeds)
{
    // Whole pieces are appended until the drawn length is reached, so a result can pass maxLength
    // by up to seven bytes, since the longest piece has eight. A piece ending in a carriage return
    // followed by a drawn line feed forms a CR LF across pieces.
    static const std::vector<std::string> kPieces = {"\r\n", "\r", "a", "B", "ab", "AB", "\xe9", "\xc9", std::string(1, '\0'),
                                                     "\xff", "xyz", "$GPGGA,1", " "};
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::string bytes;
    // The length is drawn once. A draw of 0 gives an empty string, and with lineFeeds each draw
    // has an 8 percent chance of being a line feed instead of a piece.
    for (std::size_t n = length(random); bytes.size() < n;) {
        if (lineFeeds && percent(random) < 8)
            bytes += '\n';
        else
            bytes += kPieces[piece(random)];
    }
    // The "\r\n" piece still brings a line feed when lineFeeds is false, so it is erased here,
    // leaving its carriage return; this can shrink the result below the drawn length.
    if (!lineFeeds)
        std::erase(bytes, '\n');
    return bytes;
}

// Compares every observable of the store with the model. An ASSERT in this void helper leaves only
// the helper, so the test body checks HasFatalFailure after each call.
void expectSame(const TextStore &store, const StoreModel &model, std::size_t chunkBytes, std::mt19937 &random)
{
    ASSERT_EQ(store.ByteSize(), qint64(model.bytes.size()));
    ASSERT_EQ(store.Bytes(0, store.ByteSize()), model.bytes);
    ASSERT_EQ(store.LineCount(), qint64(model.stamps.size()));
    ASSERT_EQ(store.EndsInOpenLine(), model.endsOpen());
    // Six bytes of index (a start and a stamp) for every line but an empty last one.
    const auto indexed = qint64(model.stamps.size()) - (model.endsOpen() ? 0 : 1);
    // For example, 5 bytes with 2 stamps and an open end must give 5 + 6 × 2 = 17; the same bytes
    // with the end closed give 5 + 6 × 1 = 11.
    ASSERT_EQ(store.Footprint(), qint64(model.bytes.size()) + 6 * indexed);
    // Saving into a QBuffer lets WriteTo's output be compared byte for byte with the model without
    // a file.
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    store.WriteTo(saved);
    ASSERT_EQ(saved.data().toStdString(), model.bytes);

    // Every chunk but the last ends after a line feed, and only a one-line chunk is oversized.
    qint64 at = 0;
    // at is where each chunk must begin, so the chunks must tile the bytes with no gap or overlap.
    for (int c = 0; c < store.ChunkCount(); ++c) {
        const TextStore::ChunkView chunk = store.ChunkAt(c);
        ASSERT_EQ(chunk.firstByte, at);
        ASSERT_FALSE(chunk.bytes.empty());
        if (c + 1 < store.ChunkCount()) {
            ASSERT_EQ(chunk.bytes.back(), '\n') << "chunk " << c;
        }
        // Only line feeds before a chunk's last byte are counted, so an oversized chunk may end in
        // a line feed but hold no other.
        const auto feeds = std::count(chunk.bytes.begin(), chunk.bytes.end() - 1, '\n');
        if (chunk.bytes.size() > chunkBytes) {
            ASSERT_EQ(feeds, 0) << "chunk " << c << " is oversized with more than one line";
        }
        at += qint64(chunk.bytes.size());
    }

    // One start for position 0 and one after each line feed, so lineStarts has one entry more than
    // there are line feeds.
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i < model.bytes.size(); ++i)
        if (model.bytes[i] == '\n')
            lineStarts.push_back(i + 1);
    for (qint64 line = 0; line < store.LineCount(); ++line) {
        const TextStore::Line got = store.LineAt(line);
        const std::size_t start = lineStarts[std::size_t(line)];
        // A line ends before its line feed; the last line, which has none, runs to the end of the
        // bytes.
        std::size_t end = line + 1 < qint64(lineStarts.size()) ? lineStarts[std::size_t(line) + 1] - 1 : model.bytes.size();
        if (end > start && end < model.bytes.size() && model.bytes[end - 1] == '\r')
            --end; // the carriage return of a CR LF
        ASSERT_EQ(std::string(got.bytes), model.bytes.substr(start, end - start)) << "line " << line;
        ASSERT_EQ(got.stamp, model.stamps[std::size_t(line)]) << "line " << line;
        ASSERT_EQ(store.LineStart(line), qint64(start)) << "line " << line;
        // LineEnd must stop where the returned line stops, before the CR of a CR LF.
        ASSERT_EQ(store.LineEnd(line), store.LineStart(line) + qint64(got.bytes.size()));
    }
    // Positions include ByteSize itself, the end of the text, which is why ByteAt is checked only
    // below it.
    std::uniform_int_distribution<qint64> position(0, store.ByteSize());
    for (int probe = 0; probe < 8; ++probe) {
        const qint64 p = position(random);
        // A position just after a line feed already belongs to the next line, so LineOf must equal
        // the number of line feeds before it.
        ASSERT_EQ(store.LineOf(p), StoreModel::lineFeedsBefore(model.bytes, std::size_t(p))) << "position " << p;
        if (p < store.ByteSize()) {
            ASSERT_EQ(store.ByteAt(p), model.bytes[std::size_t(p)]);
        }
        const qint64 line = store.LineOf(p);
        const qint64 column = p - store.LineStart(line);
        const qint64 length = store.LineEnd(line) - store.LineStart(line);
        // A column past the line's end is clamped: three past a column one before the end lands on
        // LineEnd.
        ASSERT_EQ(store.Position(line, column + 3), store.LineStart(line) + std::min(column + 3, length));
        const qint64 q = position(random);
        // Any range between two probes, empty when p equals q.
        ASSERT_EQ(store.Bytes(std::min(p, q), std::max(p, q)),
                  model.bytes.substr(std::size_t(std::min(p, q)), std::size_t(std::abs(p - q))));
    }
}

// A needle from the text itself (so it is found, often across seams) or made up.
std::string randomNeedle(std::mt19937 &random, const std::string &text)
{
    std::uniform_int_distribution<int> percent(0, 99);
    // A quarter of the needles, and all of them when the text is empty, are made up; they may be
    // empty or occur nowhere.
    if (text.empty() || percent(random) < 25)
        return randomBytes(random, 4, true);
    std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
    std::uniform_int_distribution<std::size_t> length(1, 12);
    std::string needle = text.substr(at(random), length(random));
    // Half the needles get about half their bytes upper-cased, with each byte taken as a Latin-1
    // code point and the result cut back to a byte, so case-insensitive search must still meet
    // them.
    if (percent(random) < 50)
        for (char &c : needle)
            if (percent(random) < 50)
                c = char(QChar(char16_t(static_cast<unsigned char>(c))).toUpper().unicode() & 0xff);
    return needle;
}

void expectSameSearches(const TextStore &store, const StoreModel &model, std::mt19937 &random)
{
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<qint64> position(0, store.ByteSize());
    std::uniform_int_distribution<qint64> budget(1, 300);
    for (int probe = 0; probe < 3; ++probe) {
        const std::string needle = randomNeedle(random, model.bytes);
        const bool caseSensitive = coin(random);
        // The model's match starts are the reference for every expected result below.
        const std::vector<std::size_t> starts = matchStarts(model.bytes, needle, caseSensitive);
        const SearchNeedle searched(needle, caseSensitive);

        qint64 from = position(random), to = position(random);
        if (from > to)
            std::swap(from, to);
        // The expectation counts a match by its start alone: it is in range when it starts in
        // [from, to), even if it runs past to. Both stay -1 when there is none.
        qint64 first = -1, last = -1;
        for (const std::size_t s : starts)
            if (qint64(s) >= from && qint64(s) < to) {
                first = first < 0 ? qint64(s) : first;
                last = qint64(s);
            }
        ASSERT_EQ(FindForward(store, searched, from, to), first) << testing::PrintToString(needle) << " in [" << from << ", " << to << ")";
        ASSERT_EQ(FindBackward(store, searched, from, to), last) << testing::PrintToString(needle) << " in [" << from << ", " << to << ")";

        // A whole search in slices: the next match after the start, else the first from the
        // other end; each slice moves on no further than its budget.
        const bool forward = coin(random);
        const qint64 start = position(random);
        qint64 expected = -1;
        // With starts {4, 9} and start 9, forward expects 9 and backward expects 4, because
        // backward takes only starts strictly before. From start 10, forward wraps to 4.
        if (forward) {
            for (const std::size_t s : starts)
                if (qint64(s) >= start && expected < 0)
                    expected = qint64(s);
            if (expected < 0 && !starts.empty())
                expected = qint64(starts.front());
        } else {
            for (const std::size_t s : starts)
                if (qint64(s) < start)
                    expected = qint64(s);
            if (expected < 0 && !starts.empty())
                expected = qint64(starts.back());
        }
        const qint64 slice = budget(random);
        TextSearch search(store, searched, start, forward ? SearchDirection::Forward : SearchDirection::Backward);
        TextSearch::Result result{TextSearch::Result::Continue, start};
        qint64 previous = start;
        int wraps = 0;
        for (qint64 steps = 0; result.outcome == TextSearch::Result::Continue; ++steps) {
            // A search that ends must do so within one pass over the bytes in slices, plus a few
            // steps for the wrap and the end.
            ASSERT_LE(steps, store.ByteSize() / slice + 3) << "the search does not end";
            result = search.Step(slice);
            // A Continue that moved further than the slice is allowed only as the one wrap, to 0
            // forward or to ByteSize backward.
            if (result.outcome == TextSearch::Result::Continue && std::abs(result.position - previous) > slice) {
                ASSERT_EQ(result.position, forward ? 0 : store.ByteSize()) << "a slice went past its budget";
                ASSERT_EQ(++wraps, 1);
            }
            previous = result.position;
        }
        ASSERT_EQ(result.outcome == TextSearch::Result::Match ? result.position : -1, expected)
            << testing::PrintToString(needle) << (forward ? " forward" : " backward") << " from " << start;

        // Greedy from the left: for "aa" in "aaaa" the starts are {0, 1, 2}; 0 is taken, next
        // becomes 2, 1 is skipped and 2 is taken, giving 2.
        qint64 nonOverlapping = 0, next = 0;
        for (const std::size_t s : starts)
            if (qint64(s) >= next) {
                ++nonOverlapping;
                next = qint64(s + needle.size());
            }
        MatchCount count(store, searched);
        // Step returns true once the count is finished; each call is given the same budget as the
        // search.
        for (qint64 steps = 0; !count.Step(slice); ++steps)
            ASSERT_LE(steps, store.ByteSize() / slice + 3) << "the count does not end";
        ASSERT_EQ(count.Count(), nonOverlapping) << testing::PrintToString(needle);
    }
}

TEST(TextStoreReference, randomEditsGiveTheBytesLinesAndStampsOfAPlainString)
{
    // A fixed seed makes a failure repeat, and the trial and step are reported below.
    std::mt19937 random(20090305);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::size_t> chunkSizes(8, 300);
    std::uniform_int_distribution<qint64> stamp(0, qint64(1) << 40);
    std::size_t appends = 0, edits = 0, multiChunk = 0;
    for (int trial = 0; trial < 120; ++trial) {
        // Every tenth trial uses the real chunk size; the others use 8 to 300 bytes so that seams
        // are frequent.
        const std::size_t chunkBytes = trial % 10 == 0 ? kChunkBytes : chunkSizes(random);
        TextStore store(chunkBytes);
        StoreModel model;
        for (int step = 0; step < 120; ++step) {
            const int kind = percent(random);
            if (kind < 55) {
                // Lines have no line feed of their own. Five percent reach twice the chunk size,
                // which forces oversized one-line chunks.
                const std::string line = randomBytes(random, percent(random) < 5 ? 2 * chunkBytes : 40, false);
                const qint64 at = percent(random) < 30 ? kNoStamp : stamp(random);
                ASSERT_TRUE(store.AppendLine(line, at));
                model.AppendLine(line, at);
                ++appends;
            } else if (kind < 97) {
                // The range includes the end of the text, so an edit can be a pure insert there.
                std::uniform_int_distribution<std::size_t> position(0, model.bytes.size());
                std::size_t from = position(random), to = position(random);
                if (from > to)
                    std::swap(from, to);
                if (percent(random) < 50) // mostly small edits, as the operator makes them
                    to = std::min(to, from + 3);
                // Forty percent of edits insert nothing and are pure deletions; five percent
                // insert up to three chunks' worth of bytes, line feeds included.
                const std::string inserted = percent(random) < 40 ? std::string() : randomBytes(random, percent(random) < 5 ? 3 * chunkBytes : 12, true);
                ASSERT_TRUE(store.Replace(qint64(from), qint64(to), inserted));
                model.Replace(from, to, inserted);
                ++edits;
            } else {
                store.Clear();
                model.Clear();
            }
            // Counts the steps at which the store holds more than two chunks, for the check at the
            // end.
            multiChunk += store.ChunkCount() > 2;
            expectSame(store, model, chunkBytes, random);
            if (step % 10 == 9)
                expectSameSearches(store, model, random);
            // A fatal failure inside a helper returns only from the helper, so the walk stops here
            // and reports where it failed.
            if (HasFatalFailure()) {
                ADD_FAILURE() << "trial " << trial << ", step " << step << ", chunks of " << chunkBytes;
                return;
            }
        }
    }
    // The walks reach many chunks, not only one.
    EXPECT_GT(multiChunk, appends / 4);
    EXPECT_GT(edits, 0u);
}

} // namespace
