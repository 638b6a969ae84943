// The capacity policy of every text view: refuse once, log entries in a reserve above the
// capacity, and a clear that makes the next refusal reported again.

#include "receiver/viewcapacity.h"

#include "tests/support/legendname.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kx4::ViewCapacity;

namespace {

// One step on a view of capacity 100: a received line or an entry line of `bytes`, or a clear.
struct Step {
    // Each kind picks the call the test makes: Line asks AdmitLine, Entry asks AdmitEntry,
    // NoMemory asks Refused and Clear calls Reset, so one list of steps can mix all four in any
    // order.
    enum Kind { Line, Entry, NoMemory, Clear } kind;
    qint64 bytes = 0;
    const char *expected = ""; // "take", "refuse", "silent", "drop" or "" for a clear
};

struct CapacityCase {
    const char *legend;
    std::vector<Step> steps;
};

// Turns a verdict into the word the cases expect, so a mismatch prints readably; "?" comes back
// only for a value outside the three named ones, and no case expects it.
std::string verdictName(ViewCapacity::Verdict verdict)
{
    switch (verdict) {
    case ViewCapacity::Verdict::Take: return "take";
    case ViewCapacity::Verdict::Refuse: return "refuse";
    case ViewCapacity::Verdict::RefuseSilently: return "silent";
    }
    return "?";
}

class Capacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, decidesEachStepInTurn)
{
    // Every case runs against the same capacity of 100, and `held` is the test's own count of what
    // the view holds, passed to each admit call.
    ViewCapacity capacity(100);
    qint64 held = 0;
    int step = 0;
    for (const Step &s : GetParam().steps) {
        ++step;
        std::string verdict;
        // A clear empties the count as well as the policy and is compared against nothing.
        if (s.kind == Step::Clear) {
            capacity.Reset();
            held = 0;
            continue;
        }
        if (s.kind == Step::Line)
            verdict = verdictName(capacity.AdmitLine(held, s.bytes));
        else if (s.kind == Step::NoMemory)
            verdict = verdictName(capacity.Refused());
        else
            verdict = capacity.AdmitEntry(held, s.bytes) ? "take" : "drop";
        EXPECT_EQ(verdict, s.expected) << "step " << step;
        // Only taken bytes add to `held`, so a refused, silent or dropped line leaves the next
        // decision where it was; in the second case 90 is held, 20 more would make 110 and is
        // refused, and 10 more makes exactly 100 and is taken.
        if (verdict == "take")
            held += s.bytes;
    }
}

// In the reserve case 100 is held, an entry of 2^20 - 10 and one of 10 bring it to 100 + 2^20, and
// the entry of 1 beyond that is dropped; in the last case an entry of 200 is taken over a capacity
// of 100, and the refusal after it is still reported.
INSTANTIATE_TEST_SUITE_P(
    Views, Capacity,
    testing::Values(
        CapacityCase{"a line that just fits, then one byte more",
                     {{Step::Line, 100, "take"}, {Step::Line, 1, "refuse"}}},
        CapacityCase{"refused once, then silently, a smaller line still taken",
                     {{Step::Line, 90, "take"}, {Step::Line, 20, "refuse"}, {Step::Line, 20, "silent"},
                      {Step::Line, 10, "take"}, {Step::Line, 1, "silent"}}},
        CapacityCase{"a clear reports the next refusal again",
                     {{Step::Line, 101, "refuse"}, {Step::Line, 101, "silent"}, {Step::Clear},
                      {Step::Line, 101, "refuse"}}},
        CapacityCase{"entries go into the reserve above a full view, and stop at its end",
                     {{Step::Line, 100, "take"}, {Step::Line, 2, "refuse"},
                      {Step::Entry, (qint64(1) << 20) - 10, "take"}, {Step::Entry, 10, "take"},
                      {Step::Entry, 1, "drop"}}},
        CapacityCase{"a line refused for want of memory counts as the one report until a clear",
                     {{Step::Line, 10, "take"}, {Step::NoMemory, 0, "refuse"}, {Step::Line, 101, "silent"},
                      {Step::NoMemory, 0, "silent"}, {Step::Line, 10, "take"}, {Step::Clear},
                      {Step::NoMemory, 0, "refuse"}}},
        CapacityCase{"an entry never changes whether the next refusal is reported",
                     {{Step::Entry, 200, "take"}, {Step::Line, 1, "refuse"}, {Step::Line, 1, "silent"}}}),
    [](const testing::TestParamInfo<CapacityCase> &info) { return LegendName(info.param.legend); });

} // namespace
