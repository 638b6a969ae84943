// Out of memory: every allocation an append or an edit makes is failed in turn, and each call
// that meets a failure either says so and leaves the store as it was, or (when the failure
// only kept spare room from being given back) does what it should.

#include "textview/textstore.h"

#include "tests/support/countingnew.h"

#include <gtest/gtest.h>

#include <functional>

using kx4::TextStore;
using kx4::kNoStamp;

namespace {

struct Snapshot {
    std::string bytes;
    std::vector<qint64> stamps;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshot(const TextStore &store)
{
    Snapshot s{store.Bytes(0, store.ByteSize()), {}};
    for (qint64 line = 0; line < store.LineCount(); ++line)
        s.stamps.push_back(store.LineAt(line).stamp);
    return s;
}

// A store of 40-byte chunks with lines 0..`lines`-1, stamped with their numbers.
void fill(TextStore &store, int lines, bool openEnd)
{
    for (int i = 0; i < lines; ++i) {
        ASSERT_TRUE(store.AppendLine("line " + std::to_string(i), i));
    }
    if (openEnd) {
        ASSERT_TRUE(store.Insert(store.ByteSize(), "typed"));
    }
}

// Made before any allocation is failed: only the store's own allocations are counted.
const std::string kThirty(30, 'n'), kLong(500, 'l'), kPaste = std::string(300, 'p') + "\r\nq\r\n";

struct MemoryCase {
    const char *legend;
    int lines;
    bool openEnd;
    std::function<bool(TextStore &)> change;
};

void PrintTo(const MemoryCase &c, std::ostream *out)
{
    *out << c.legend;
}

class FailedAllocation : public testing::TestWithParam<MemoryCase> {};

TEST_P(FailedAllocation, leavesTheStoreAsItWas)
{
    const MemoryCase &c = GetParam();
    TextStore expected(40);
    fill(expected, c.lines, c.openEnd);
    ASSERT_TRUE(c.change(expected));
    int failures = 0;
    for (long k = 0;; ++k) {
        ASSERT_LT(k, 1000);
        TextStore store(40);
        fill(store, c.lines, c.openEnd);
        const Snapshot before = snapshot(store);
        kx4::test::FailAllocation(k);
        const bool done = c.change(store);
        const bool failed = !kx4::test::AllocationFailurePending(); // the k-th came and failed
        kx4::test::FailAllocation(-1);
        if (!done) {
            ++failures;
            EXPECT_TRUE(failed) << "refused without a failed allocation";
            EXPECT_EQ(snapshot(store), before) << "allocation " << k;
            ASSERT_TRUE(store.AppendLine("still usable")) << "allocation " << k;
        } else {
            // Done in spite of the failure: only spare room was not given back.
            EXPECT_EQ(snapshot(store), snapshot(expected)) << "allocation " << k;
        }
        if (!failed)
            break;
    }
    EXPECT_GT(failures, 0); // the change allocates, so each of its allocations was failed once
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FailedAllocation,
    testing::Values(
        MemoryCase{"first line of an empty store", 0, false, [](TextStore &s) { return s.AppendLine("new", 99); }},
        MemoryCase{"a line that needs a new chunk", 3, false,
                   [](TextStore &s) { return s.AppendLine(kThirty, 99); }},
        MemoryCase{"a line after an open line", 2, true, [](TextStore &s) { return s.AppendLine("new", 99); }},
        MemoryCase{"a long line", 2, false, [](TextStore &s) { return s.AppendLine(kLong, 99); }},
        MemoryCase{"typing in the middle", 20, false, [](TextStore &s) { return s.Insert(s.LineStart(9) + 2, "x"); }},
        MemoryCase{"a paste of many lines", 20, false,
                   [](TextStore &s) { return s.Insert(s.LineStart(5), kPaste); }},
        MemoryCase{"a removal across chunks", 20, false,
                   [](TextStore &s) { return s.Remove(s.LineStart(3) + 1, s.LineStart(15) + 2); }}),
    [](const testing::TestParamInfo<MemoryCase> &info) {
        std::string name = info.param.legend;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// With no memory left at all, the entry that says so still goes into the chunk kept aside; the
// device's lines never do, and the reserve is kept again once memory is back.
TEST(Reserve, theProgramsLinesGoIntoTheChunkKeptAsideWhenNothingCanBeAllocated)
{
    TextStore store(40);
    fill(store, 3, false);
    const std::string before = store.Bytes(0, store.ByteSize());
    kx4::test::FailAllAllocations(true);
    EXPECT_FALSE(store.AppendLine(kThirty, 99));
    EXPECT_TRUE(store.AppendFromReserve("05 Mar 09 @ 07:08:09"));
    EXPECT_FALSE(store.AppendLine("device", 5));
    EXPECT_TRUE(store.AppendFromReserve("EOutOfResources"));
    EXPECT_FALSE(store.AppendFromReserve("RichEdit line insertion error")); // 40 bytes kept aside
    kx4::test::FailAllAllocations(false);
    EXPECT_EQ(store.Bytes(0, store.ByteSize()), before + "05 Mar 09 @ 07:08:09\r\nEOutOfResources\r\n");
    EXPECT_EQ(store.LineAt(store.LineCount() - 2).stamp, kNoStamp);

    store.Clear();
    fill(store, 3, false);
    kx4::test::FailAllAllocations(true);
    EXPECT_TRUE(store.AppendFromReserve("kept aside again"));
    kx4::test::FailAllAllocations(false);
}

} // namespace
