// The widest line of a store: measured as lines arrive, found again after an edit while the
// store is small, and never narrower than the edited floor once it is not.

#include "textview/textstore.h"
#include "textview/widestline.h"

#include <gtest/gtest.h>

using kx4::TextStore;

namespace {

void append(TextStore &store, kx4::WidestLine &widest, std::string_view line)
{
    ASSERT_TRUE(store.AppendLine(line));
    widest.Appended(store);
}

TEST(WidestLine, GrowsWithArrivingLinesAndAnOpenLineTheyClose)
{
    TextStore store(16);
    kx4::WidestLine widest(1 << 20, 204);
    EXPECT_EQ(widest.Columns(), 0);
    append(store, widest, "abc");
    append(store, widest, std::string(40, 'x')); // a chunk of its own
    append(store, widest, "de");
    EXPECT_EQ(widest.Columns(), 40);
    ASSERT_TRUE(store.Insert(store.ByteSize(), std::string(50, 'o'))); // typed, left open
    widest.Edited(store);
    EXPECT_EQ(widest.Columns(), 50);
    append(store, widest, std::string(10, 'y')); // closes the open line first
    EXPECT_EQ(widest.Columns(), 50);
}

TEST(WidestLine, AnEditOrAClearIsMeasuredAgain)
{
    TextStore store(16);
    kx4::WidestLine widest(1 << 20, 204);
    append(store, widest, "short");
    append(store, widest, std::string(30, 'w'));
    const qint64 wide = store.LineStart(1);
    ASSERT_TRUE(store.Remove(wide, wide + 28));
    widest.Edited(store);
    EXPECT_EQ(widest.Columns(), 5);
    store.ClearKeeping();
    widest.Edited(store);
    EXPECT_EQ(widest.Columns(), 0);
    ASSERT_TRUE(store.RestoreKept());
    widest.Edited(store);
    EXPECT_EQ(widest.Columns(), 5);
}

TEST(WidestLine, ABigStoreEditedOnlyWidens)
{
    TextStore store(16);
    kx4::WidestLine widest(4, 204);
    append(store, widest, "0123456789");
    append(store, widest, "ab");
    ASSERT_TRUE(store.Remove(0, 8));
    widest.Edited(store);
    EXPECT_EQ(widest.Columns(), 204);
    append(store, widest, std::string(300, 'z'));
    EXPECT_EQ(widest.Columns(), 300);
}

} // namespace
