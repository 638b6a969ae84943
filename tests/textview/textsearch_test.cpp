// Finding bytes in the store: Latin-1 case folding, matches across chunk seams, and the sliced
// search's answers at the ends of the store.

#include "textview/textsearch.h"

#include <gtest/gtest.h>

using namespace kx4; // the search and the store it reads, in this file alone

namespace {

// One search case: `expected` is the byte position of the first match in the line, or -1 when
// there is none.
struct FoldCase {
    const char *legend;
    std::string text, needle;
    bool caseSensitive;
    qint64 expected;
};

class Folding : public testing::TestWithParam<FoldCase> {};

TEST_P(Folding, findsTheFirstMatch)
{
    // Chunks of 16 bytes, so the longer texts here are split across chunks.
    TextStore store(16); // seams every few bytes
    ASSERT_TRUE(store.AppendLine(GetParam().text));
    // The search runs over the whole store, from position 0 to its byte size.
    EXPECT_EQ(FindForward(store, SearchNeedle(GetParam().needle, GetParam().caseSensitive), 0, store.ByteSize()),
              GetParam().expected);
}

// In "first bytes of both cases in turn", the folded "gpgga" first matches at 13, after near
// misses at 0, 2, 4 and 7. In "a first byte without a capital", "12b" matches "12B" at 3.
INSTANTIATE_TEST_SUITE_P(
    Latin1, Folding,
    testing::Values(FoldCase{"ascii capitals", "xx $gpgga,1", "$GPGGA", false, 3},
                    FoldCase{"case sensitive", "xx $gpgga,1 $GPGGA", "$GPGGA", true, 12},
                    FoldCase{"accented capitals", "caf\xe9 CAF\xc9", "CAF\xc9", false, 0},
                    FoldCase{"multiplication sign is no capital", "\xf7", "\xd7", false, -1},
                    FoldCase{"thorn", "\xfe", "\xde", false, 0},
                    FoldCase{"sharp s and y with diaeresis stay", "SS Y", "\xdf", false, -1},
                    FoldCase{"first bytes of both cases in turn", "g G gp GPGGx Gpgga", "gpgga", false, 13},
                    FoldCase{"a first byte without a capital", "1a 12B", "12b", false, 3},
                    FoldCase{"the needle ends the text", "xxxxA", "a", false, 4},
                    FoldCase{"zero bytes and carriage returns", std::string("a\0\rb", 4), std::string("\0\r", 2), true, 1}),
    [](const testing::TestParamInfo<FoldCase> &info) {
        // The legend is turned into a test name by replacing every character that is not a letter
        // or digit with an underscore.
        std::string name = info.param.legend;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(TextSearch, aMatchMaySpanLinesAndChunks)
{
    // The bytes are "aaaa\r\n" at 0-5, "bbbb\r\n" at 6-11 and "cccc" from 12. The needle starts at
    // the last 'a', position 3, and crosses both line ends and the 8-byte chunk seams. From 4 on,
    // no 'a' is left before a line end, so nothing is found.
    TextStore store(8);
    for (const char *line : {"aaaa", "bbbb", "cccc"})
        ASSERT_TRUE(store.AppendLine(line));
    const SearchNeedle needle("a\r\nbbbb\r\nc", true);
    EXPECT_EQ(FindForward(store, needle, 0, store.ByteSize()), 3);
    EXPECT_EQ(FindBackward(store, needle, 0, store.ByteSize()), 3);
    EXPECT_EQ(FindForward(store, needle, 4, store.ByteSize()), -1);
}

TEST(TextSearch, wrapsAroundOnceThenSaysThereIsNone)
{
    TextStore store;
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(store.AppendLine(i == 10 ? "needle" : "hay"));
    const qint64 at = store.LineStart(10);
    TextSearch forward(store, SearchNeedle("NEEDLE", false), at + 1, SearchDirection::Forward);
    TextSearch::Result result{TextSearch::Result::Continue, 0};
    int steps = 0;
    while (result.outcome == TextSearch::Result::Continue && steps < 1000) {
        result = forward.Step(100);
        ++steps;
    }
    EXPECT_EQ(result.outcome, TextSearch::Result::Match);
    EXPECT_EQ(result.position, at);
    EXPECT_GT(steps, 40); // 5,000 bytes in slices of 100

    TextSearch none(store, SearchNeedle("straw", false), 0, SearchDirection::Backward);
    // Even with a large slice, the search may still answer Continue after one step, so a second
    // step is allowed before it must report NoMatch.
    result = none.Step(100000);
    if (result.outcome == TextSearch::Result::Continue)
        result = none.Step(100000);
    EXPECT_EQ(result.outcome, TextSearch::Result::NoMatch);
}

TEST(TextSearch, countsMatchesThatDoNotOverlap)
{
    TextStore store(10);
    ASSERT_TRUE(store.AppendLine("aaaaa"));
    ASSERT_TRUE(store.AppendLine("aaaa"));
    // The store holds "aaaaa\r\naaaa\r\n". Counting without overlap gives 2 in each line, 4 in
    // all. Step returns true once the count is finished.
    MatchCount count(store, SearchNeedle("aa", true));
    while (!count.Step(3)) {
    }
    EXPECT_EQ(count.Count(), 4);
}

} // namespace
