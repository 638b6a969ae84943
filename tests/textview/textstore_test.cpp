// The store's promises that a model comparison cannot see: what is held is never copied by an
// append, an edit copies only its own chunk, a 64 KiB chunk's last line start still fits its
// index, stamps far apart keep their values and go with their line ends through edits, a
// short write fails the save, and readers hear of each change.

#include "textview/textstore.h"

#include "platform/exceptions.h"
#include "tests/support/fulldevice.h"

#include <QBuffer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using kx4::EWriteError;
using kx4::GrowthGuard;
using kx4::MemoryReadings;
using kx4::TextStore;
using kx4::kChunkBytes;
using kx4::kNoStamp;

namespace {

std::string numbered(int i)
{
    return "$GPGGA," + std::to_string(100000 + i) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
}

TEST(TextStore, appendsNeverMoveWhatIsHeld)
{
    TextStore store;
    ASSERT_TRUE(store.AppendLine(numbered(0)));
    const char *first = store.LineAt(0).bytes.data();
    for (int i = 1; i < 200000; ++i) // about 15 MB, a few hundred chunks
        ASSERT_TRUE(store.AppendLine(numbered(i)));
    EXPECT_EQ(store.LineAt(0).bytes.data(), first);
    EXPECT_GT(store.ChunkCount(), 150);
    EXPECT_EQ(std::string(store.LineAt(199999).bytes), numbered(199999));
}

TEST(TextStore, anEditInTheMiddleLeavesTheOtherChunksInPlace)
{
    TextStore store;
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(store.AppendLine(numbered(i)));
    const char *head = store.LineAt(0).bytes.data();
    const char *tail = store.LineAt(99999).bytes.data();
    const qint64 middle = store.LineStart(50000) + 3;
    ASSERT_TRUE(store.Insert(middle, "typed"));
    ASSERT_TRUE(store.Remove(middle - 1, middle + 2));
    EXPECT_EQ(store.LineAt(0).bytes.data(), head);
    EXPECT_EQ(store.LineAt(99999).bytes.data(), tail);
    EXPECT_EQ(std::string(store.LineAt(50000).bytes), "$Gped" + numbered(50000).substr(3));
}

// Two-byte lines fill a chunk with 32768 line starts, the last at offset 65534.
TEST(TextStore, aFullChunkOfEmptyLinesKeepsEveryLine)
{
    TextStore store;
    for (int i = 0; i < 40000; ++i)
        ASSERT_TRUE(store.AppendLine("", i));
    ASSERT_EQ(store.LineCount(), 40001);
    for (const qint64 line : {qint64(32766), qint64(32767), qint64(32768), qint64(39999)}) {
        EXPECT_EQ(store.LineStart(line), 2 * line);
        EXPECT_EQ(store.LineAt(line).stamp, line);
        EXPECT_EQ(store.LineOf(2 * line + 1), line);
    }
}

TEST(TextStore, aLineLongerThanAChunkGetsOneOfItsOwn)
{
    TextStore store;
    ASSERT_TRUE(store.AppendLine("before"));
    const std::string entry(100000, 'e');
    ASSERT_TRUE(store.AppendLine(entry));
    ASSERT_TRUE(store.AppendLine("after"));
    EXPECT_EQ(std::string(store.LineAt(1).bytes), entry);
    EXPECT_EQ(store.LineStart(2), qint64(8 + 100002));
    EXPECT_EQ(std::string(store.LineAt(2).bytes), "after");
    // Typing in the long line copies it once and keeps the line where it was.
    ASSERT_TRUE(store.Insert(store.LineStart(1) + 70000, "x"));
    EXPECT_EQ(store.LineAt(1).bytes.size(), entry.size() + 1);
    EXPECT_EQ(std::string(store.LineAt(2).bytes), "after");
}

// Stamps a month apart do not fit one chunk's 32-bit offsets: each keeps its value.
TEST(TextStore, stampsFarApartKeepTheirValues)
{
    const qint64 day = 24LL * 3600 * 1000;
    const qint64 stamps[] = {1236236889000, 1236236889000 + 30 * day, 1236236889000 - 40 * day, kNoStamp,
                             1236236889000 + 400 * day};
    TextStore store;
    for (const qint64 stamp : stamps)
        ASSERT_TRUE(store.AppendLine("fix", stamp));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store.LineAt(i).stamp, stamps[i]) << "line " << i;
    ASSERT_TRUE(store.Remove(0, 5)); // one rebuild over all of them
    EXPECT_EQ(store.LineAt(0).stamp, stamps[1]);
    EXPECT_EQ(store.LineAt(3).stamp, stamps[4]);
}

TEST(TextStore, anOpenLastLineIsEndedBeforeTheNextLine)
{
    TextStore store;
    ASSERT_TRUE(store.AppendLine("first", 7));
    ASSERT_TRUE(store.Insert(store.ByteSize(), "typed"));
    EXPECT_TRUE(store.EndsInOpenLine());
    ASSERT_TRUE(store.AppendLine("next", 9));
    EXPECT_EQ(store.Bytes(0, store.ByteSize()), "first\r\ntyped\r\nnext\r\n");
    EXPECT_EQ(store.LineAt(1).stamp, kNoStamp);
    EXPECT_EQ(store.LineAt(2).stamp, 9);
    EXPECT_EQ(store.LineCount(), 4);
}

// A stamp is when a line's line feed came: it stays with that line end through an edit.
struct StampEdit {
    const char *name;
    qint64 from, to; // in "first\r\nsecond\r\n", stamped 1 and 2
    const char *inserted;
    std::vector<qint64> stamps; // every line's after the edit, the empty last one too
};

class StampsThroughEdits : public ::testing::TestWithParam<StampEdit> {};

TEST_P(StampsThroughEdits, goWithTheLineEnd)
{
    const StampEdit &c = GetParam();
    TextStore store(16);
    ASSERT_TRUE(store.AppendLine("first", 1));
    ASSERT_TRUE(store.AppendLine("second", 2));
    ASSERT_TRUE(store.Replace(c.from, c.to, c.inserted));
    std::vector<qint64> stamps;
    for (qint64 line = 0; line < store.LineCount(); ++line)
        stamps.push_back(store.LineAt(line).stamp);
    EXPECT_EQ(stamps, c.stamps);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, StampsThroughEdits,
    ::testing::Values(StampEdit{"aLinePastedBeforeAReceivedOne", 7, 7, "pasted\r\n", {1, kNoStamp, 2, kNoStamp}},
                      StampEdit{"aLinePastedAtTheStart", 0, 0, "pasted\r\n", {kNoStamp, 1, 2, kNoStamp}},
                      StampEdit{"typingInsideALine", 2, 2, "xy", {1, 2, kNoStamp}},
                      StampEdit{"aLineCutInTwo", 9, 9, "\r\n", {1, kNoStamp, 2, kNoStamp}},
                      StampEdit{"twoLinesJoined", 5, 7, "", {2, kNoStamp}},
                      StampEdit{"aSelectionOverTwoLinesTypedOver", 3, 10, "x", {2, kNoStamp}},
                      StampEdit{"aWholeLineRemoved", 0, 7, "", {2, kNoStamp}},
                      StampEdit{"linesPastedAtTheEnd", 15, 15, "a\r\nb\r\n", {1, 2, kNoStamp, kNoStamp, kNoStamp}}),
    [](const ::testing::TestParamInfo<StampEdit> &info) { return std::string(info.param.name); });

TEST(TextStore, aShortWriteFailsTheSave)
{
    TextStore store(64);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(store.AppendLine(numbered(i)));
    FullDevice full(300);
    try {
        store.WriteTo(full);
        FAIL() << "no failure";
    } catch (const EWriteError &e) {
        EXPECT_EQ(e.Message(), "Failed to Save Stream");
    }
}

TEST(TextStore, aBareCarriageReturnStaysInItsLine)
{
    TextStore store;
    ASSERT_TRUE(store.AppendLine("a\rb\r"));
    EXPECT_EQ(store.LineCount(), 2);
    EXPECT_EQ(std::string(store.LineAt(0).bytes), "a\rb\r");
    EXPECT_EQ(store.LineEnd(0), 4);
}

} // namespace

// What a reader hears: each change as it happens, nothing for what changed nothing.
class HeardChanges final : public kx4::StoreReader {
public:
    explicit HeardChanges(const TextStore &store) { Read(store); }
    void StoreChanged(kx4::StoreChange change) override { heard.push_back(change); }
    std::vector<kx4::StoreChange> heard;
};

struct ChangeCase {
    const char *name;
    std::function<bool(TextStore &)> change; // on a store of "one\r\ntwo\r\n"
    std::vector<kx4::StoreChange> heard;
};

class ReadersHear : public testing::TestWithParam<ChangeCase> {};

TEST_P(ReadersHear, eachChangeAsItHappens)
{
    TextStore store(16);
    ASSERT_TRUE(store.AppendLine("one"));
    ASSERT_TRUE(store.AppendLine("two"));
    HeardChanges reader(store);
    const quint64 edits = store.EditCount();
    EXPECT_TRUE(GetParam().change(store));
    EXPECT_EQ(reader.heard, GetParam().heard);
    const bool edited = std::find(reader.heard.begin(), reader.heard.end(), kx4::StoreChange::Edited) != reader.heard.end();
    EXPECT_EQ(store.EditCount() != edits, edited);
}

using enum kx4::StoreChange;
INSTANTIATE_TEST_SUITE_P(
    TextStore, ReadersHear,
    testing::Values(ChangeCase{"append", [](TextStore &s) { return s.AppendLine("three"); }, {Appended}},
                    ChangeCase{"appendFromReserve", [](TextStore &s) { return s.AppendFromReserve("note"); }, {Appended}},
                    ChangeCase{"insert", [](TextStore &s) { return s.Insert(1, "x"); }, {Edited}},
                    ChangeCase{"removeAcrossLines", [](TextStore &s) { return s.Remove(2, 8); }, {Edited}},
                    ChangeCase{"emptyReplace", [](TextStore &s) { return s.Replace(3, 3, {}); }, {}},
                    ChangeCase{"clear", [](TextStore &s) { s.Clear(); return true; }, {Edited}},
                    ChangeCase{"appendAfterTypedLine",
                               [](TextStore &s) { return s.Insert(s.ByteSize(), "typed") && s.AppendLine("three"); },
                               {Edited, Appended}}),
    [](const testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

TEST(TextStore, aRefusedAppendTellsNobody)
{
    TextStore store(kChunkBytes, GrowthGuard([] {
                        MemoryReadings full;
                        full.available = 0;
                        return full;
                    }));
    HeardChanges reader(store);
    EXPECT_FALSE(store.AppendLine("refused"));
    EXPECT_FALSE(store.AppendFromReserve("no reserve yet"));
    EXPECT_TRUE(reader.heard.empty());
}

// Readers and stores go in either order.
TEST(TextStore, readersAndStoresGoInEitherOrder)
{
    auto first = std::make_unique<TextStore>();
    HeardChanges reader(*first);
    {
        TextStore shortLived;
        HeardChanges gone(shortLived);
    }
    {
        auto readerFirst = std::make_unique<HeardChanges>(*first);
        readerFirst.reset();
    }
    ASSERT_TRUE(first->AppendLine("heard"));
    EXPECT_EQ(reader.heard, std::vector<kx4::StoreChange>{kx4::StoreChange::Appended});
    first.reset(); // before its reader: the reader's going must not touch it (ASan)
}

namespace {

std::string whole(const TextStore &store)
{
    return store.Bytes(0, store.ByteSize());
}

// Every line's bytes and stamp, read line by line, to see the line index is whole.
std::vector<std::pair<std::string, qint64>> linesOf(const TextStore &store)
{
    std::vector<std::pair<std::string, qint64>> lines;
    for (qint64 i = 0; i < store.LineCount(); ++i)
        lines.emplace_back(std::string(store.LineAt(i).bytes), store.LineAt(i).stamp);
    return lines;
}

} // namespace

// Cleared keeping, the lines come back ahead of those added since, with their stamps, in
// the very bytes they were held in; the line numbers and positions run on across them.
TEST(TextStore, keptLinesComeBackAheadOfTheNewOnesUncopied)
{
    TextStore store(16);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(store.AppendLine("kept " + std::to_string(i), 1000 + i));
    const char *first = store.LineAt(0).bytes.data();
    const qint64 held = store.ByteSize();
    store.ClearKeeping();
    EXPECT_EQ(store.ByteSize(), 0);
    EXPECT_EQ(store.LineCount(), 1);
    EXPECT_EQ(store.KeptSize(), held);
    ASSERT_TRUE(store.AppendLine("new", 5));
    ASSERT_TRUE(store.RestoreKept());
    EXPECT_EQ(store.KeptSize(), 0);
    EXPECT_EQ(store.LineAt(0).bytes.data(), first);
    std::vector<std::pair<std::string, qint64>> expected;
    std::string bytes;
    for (int i = 0; i < 10; ++i) {
        expected.emplace_back("kept " + std::to_string(i), 1000 + i);
        bytes += "kept " + std::to_string(i) + "\r\n";
    }
    expected.emplace_back("new", 5);
    expected.emplace_back("", kNoStamp);
    EXPECT_EQ(linesOf(store), expected);
    EXPECT_EQ(whole(store), bytes + "new\r\n");
    EXPECT_EQ(store.ByteSize(), held + 5);
    EXPECT_EQ(store.LineOf(held), 10);
    EXPECT_EQ(store.LineStart(10), held);
    EXPECT_FALSE(store.RestoreKept()); // once
}

TEST(TextStore, aKeptOpenLineIsEndedBeforeTheNewLines)
{
    TextStore store;
    ASSERT_TRUE(store.AppendLine("received", 7));
    ASSERT_TRUE(store.Insert(store.ByteSize(), "typed"));
    store.ClearKeeping();
    ASSERT_TRUE(store.AppendLine("new", 8));
    ASSERT_TRUE(store.RestoreKept());
    EXPECT_EQ(whole(store), "received\r\ntyped\r\nnew\r\n");
    EXPECT_EQ(linesOf(store), (std::vector<std::pair<std::string, qint64>>{
                                  {"received", 7}, {"typed", kNoStamp}, {"new", 8}, {"", kNoStamp}}));
}

// Only the last clear is kept; a plain clear or a drop keeps nothing, and an edit after the
// return works across the seam.
TEST(TextStore, onlyTheLastKeepingClearComesBack)
{
    TextStore store(16);
    ASSERT_TRUE(store.AppendLine("first"));
    store.ClearKeeping();
    ASSERT_TRUE(store.AppendLine("second"));
    store.ClearKeeping();
    ASSERT_TRUE(store.AppendLine("third"));
    ASSERT_TRUE(store.RestoreKept());
    EXPECT_EQ(whole(store), "second\r\nthird\r\n");
    ASSERT_TRUE(store.Replace(3, 10, "-"));
    EXPECT_EQ(whole(store), "sec-ird\r\n");
    EXPECT_EQ(store.LineCount(), 2);

    store.ClearKeeping();
    store.Clear();
    EXPECT_EQ(store.KeptSize(), 0);
    EXPECT_FALSE(store.RestoreKept());
    ASSERT_TRUE(store.AppendLine("x"));
    store.ClearKeeping();
    store.DropKept();
    EXPECT_FALSE(store.RestoreKept());
    EXPECT_EQ(whole(store), "");
}
