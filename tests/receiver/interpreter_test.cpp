// The receive interpreter byte by byte: lines, markers, the three commands, the full line
// buffer, zero bytes and failures met on the way, in each command mode.

#include "receiverharness.h"

#include "receiver/nmeasaves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kx4::CommandMode;
using kx4::CommandModeName;
using kx4::EndsLikeAChecksummedSentence;
using kx4::ParseCommandMode;
using kx4::ReceiveState;
using kx4::ReportKind;
using kx4::kCommandModes;

using namespace std::string_literals;

namespace {

// One report a case expects, in save order; its file name is derived from the kind and its ordinal
// within that kind.
struct Expected {
    ReportKind kind;
    std::string content;
};

// The interpreter's state after a case: the three marker run counts and the gathered line length,
// all zero by default.
struct Counts {
    int tilde = 0, star = 0, caret = 0, lineLength = 0;
    bool operator==(const Counts &) const = default;
};

void PrintTo(const Counts &c, std::ostream *out)
{
    *out << "{~" << c.tilde << " *" << c.star << " ^" << c.caret << " len " << c.lineLength << "}";
}

// One input fed in a single batch with the view lines, saved reports and state it must give; the
// mode is Runs unless a case names another.
struct Case {
    const char *legend;
    std::string input;
    std::vector<std::string> view;
    std::vector<Expected> reports;
    Counts after;
    CommandMode mode = CommandMode::Runs;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.legend;
}

// The confirmation line a save appends to the view.
const std::string kCsv = SavedLine(ReportKind::Csv);
const std::string kTxt = SavedLine(ReportKind::Text);
// One byte short of the 204-byte line buffer, so its CR exactly fills it.
const std::string k203(203, 'x');
const std::string k204(204, 'y');
// Two letters, so a split shows where the first 204 bytes end.
const std::string k300 = std::string(204, 'a') + std::string(96, 'b');

Counts countsOf(const ReceiveState &s)
{
    return {s.tildeCount, s.starCount, s.caretCount, s.lineLength};
}

class Interpret : public ::testing::TestWithParam<Case> {};

TEST_P(Interpret, givesViewReportsAndState)
{
    const Case &c = GetParam();
    ReceiverHarness h;
    h.interpreter.SetMode(c.mode);
    h.Feed(c.input);

    EXPECT_EQ(h.view.Lines(), c.view);
    std::vector<SavedReport> expected;
    std::vector<OpenRequest> opens;
    // Ordinals count per kind from 1 and are indexed by int(kind), so the two kinds must be 0 and
    // 1.
    int nth[2] = {0, 0};
    for (const Expected &e : c.reports) {
        const std::string name = ReportName(e.kind, ++nth[int(e.kind)]);
        expected.push_back({e.kind, name, e.content});
        // A CSV report is opened by its path with no parameters; a text report through write.exe
        // with its path as the parameter.
        opens.push_back(e.kind == ReportKind::Csv ? OpenRequest{h.ReportPath(name), QString()}
                                                  : OpenRequest{"write.exe", h.ReportPath(name)});
    }
    EXPECT_EQ(h.Reports(), expected);
    EXPECT_EQ(h.opener.requests, opens);
    EXPECT_EQ(countsOf(h.interpreter.State()), c.after);
    // Every case must run without failure, so the view and reports above come from the normal
    // path.
    EXPECT_TRUE(h.failures.entries.empty());
}

// In runs mode a line feed cuts the last gathered byte whatever it is, so a bare LF after "abc"
// shows "ab"; an unterminated line keeps its 3 bytes gathered.
INSTANTIATE_TEST_SUITE_P(Lines, Interpret, ::testing::Values(
    Case{"CR LF line: the CR is cut", "abc\r\n", {"abc"}, {}, {}},
    Case{"bare LF cuts the last character", "abc\n", {"ab"}, {}, {}},
    Case{"CR LF alone is an empty line", "\r\n", {""}, {}, {}},
    Case{"LF first after start is an empty line", "\n", {""}, {}, {}},
    Case{"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}, {}, {}},
    Case{"several lines of one batch, in order", "one\r\ntwo\r\n\r\nfour\r\n",
         {"one", "two", "", "four"}, {}, {}},
    Case{"high and control bytes are kept", "\x80\xff\t\x1d\r\n", {"\x80\xff\t\x1d"}, {}, {}},
    Case{"unterminated line stays gathered", "ab\r\nxyz", {"ab"}, {}, {0, 0, 0, 3}}));

// Line feeds do not end a marker run: four '~', then three more on the next line, count to 7,
// which is not 3 and so never clears; a run ends at a different marker or a command.
INSTANTIATE_TEST_SUITE_P(Markers, Interpret, ::testing::Values(
    Case{"markers never reach the view; the last one's count stays", "a~b^c*d\r\n", {"abcd"},
         {}, {0, 1, 0, 0}},
    Case{"~~~ clears the view", "keep\r\n~~~\r\n", {}, {}, {}},
    Case{"~~~xyz clears the view and drops xyz", "old\r\n~~~xyz\r\nnew\r\n", {"new"}, {}, {}},
    Case{"four '~' then ~~~: counts 4 then 7, no clear", "a\r\n~~~~\r\n~~~\r\n", {"a", "", ""},
         {}, {7, 0, 0, 0}},
    Case{"~~*~: the star breaks the tilde run", "~~*~\r\n", {""}, {}, {1, 0, 0, 0}},
    Case{"two single-'~' lines: two empty lines", "~\r\n~\r\n", {"", ""}, {}, {2, 0, 0, 0}},
    Case{"three single-'~' lines: the run spans them and clears", "x\r\n~\r\n~\r\n~\r\n", {}, {},
         {}},
    Case{"^^*^ saves nothing", "^^*^\r\n", {""}, {}, {0, 0, 1, 0}}));

// A text save fires at the third '^' and resets the line, so "ab" is lost and the view gets an
// empty line and the confirmation; each report holds the view as it was before its save. Star
// counts reset only at another marker, so the stars of three sentences reach 3 at the third LF and
// save, dropping "$C3".
INSTANTIATE_TEST_SUITE_P(Commands, Interpret, ::testing::Values(
    Case{"ab^^^cd: text report at the third '^' without ab, then cd", "x\r\nab^^^cd\r\n",
         {"x", "", kTxt, "cd"}, {{ReportKind::Text, "x\r\n"}}, {}},
    Case{"^^^ CR LF: saved at once, then the LF appends an empty line", "^^^\r\n",
         {"", kTxt, ""}, {{ReportKind::Text, ""}}, {}},
    Case{"*** CR LF: CSV report at the LF, only the confirmation appended", "x\r\n***\r\n",
         {"x", "", kCsv}, {{ReportKind::Csv, "x\r\n"}}, {}},
    Case{"after the CSV save the next line appears as usual", "***\r\nnext\r\n",
         {"", kCsv, "next"}, {{ReportKind::Csv, ""}}, {}},
    Case{"star runs span lines: the third starred sentence saves", "$A*1\r\n$B*2\r\n$C*3\r\n",
         {"$A1", "$B2", "", kCsv}, {{ReportKind::Csv, "$A1\r\n$B2\r\n"}}, {}},
    Case{"a second report holds the first's confirmation", "a\r\n^^^b\r\n^^^",
         {"a", "", kTxt, "b", "", SavedLine(ReportKind::Text, 2)},
         {{ReportKind::Text, "a\r\n"}, {ReportKind::Text, "a\r\n\r\n" + kTxt + "\r\nb\r\n"}}, {}},
    Case{"report right after a clear is empty", "a\r\n~~~\r\n***\r\n", {"", kCsv},
         {{ReportKind::Csv, ""}}, {}}));

// With 204 bytes gathered the buffer is full, so the CR flushes them as a line and starts the next
// one, which the LF cuts to empty.
INSTANTIATE_TEST_SUITE_P(LineBuffer, Interpret, ::testing::Values(
    Case{"203 bytes + CR LF: exactly full at the CR", k203 + "\r\n", {k203}, {}, {}},
    Case{"204 bytes + CR LF: the CR starts a line of its own", k204 + "\r\n", {k204, ""}, {},
         {}},
    Case{"300-byte line: 204 then 96, nothing lost", k300 + "\r\n",
         {std::string(204, 'a'), std::string(96, 'b')}, {}, {}},
    Case{"a full buffer leaves the buffer before the next line starts", k204 + "z\r\nq\r\n",
         {k204, "z", "q"}, {}, {}}));

// Zero bytes are skipped before any marker check, so "~\0~~" still makes a run of three and
// clears.
INSTANTIATE_TEST_SUITE_P(ZeroBytes, Interpret, ::testing::Values(
    Case{"a zero byte is dropped", "a\0b\r\n"s, {"ab"}, {}, {}},
    Case{"a zero byte breaks no run", "~\0~~\r\n"s, {}, {}, {}},
    Case{"a zero byte before the LF: the CR is still cut", "ab\r\0\n"s, {"ab"}, {}, {}},
    Case{"zero bytes alone add nothing", "\0\0\0"s, {}, {}, {}}));

// After a clear or a save the line length is 0, so a following LF has nothing to cut and gives an
// empty line instead of showing old bytes again.
INSTANTIATE_TEST_SUITE_P(NothingGathered, Interpret, ::testing::Values(
    Case{"LF after a clear is empty, not stale text", "stale text\r\n~~~\r\n\n", {""}, {}, {}},
    Case{"LF after a text save is empty", "stale\r\n^^^\n", {"stale", "", kTxt, ""},
         {{ReportKind::Text, "stale\r\n"}}, {}},
    Case{"LF right after another LF is empty", "abc\n\n", {"ab", ""}, {}, {}}));

constexpr CommandMode kLines = CommandMode::Lines;
constexpr CommandMode kOff = CommandMode::Off;
const Counts kClean{};

// In lines mode markers are stored as text, and a command is a line holding just three markers and
// at most one CR, not following a full buffer. "^^^" saves as soon as its third caret is stored,
// and the rest of that line is then not at a line start, so "^^^^^^" saves once.
INSTANTIATE_TEST_SUITE_P(LinesMode, Interpret, ::testing::Values(
    Case{"checksums are kept and a star run never spans lines", "$A*1\r\n$B*2\r\n$C*3\r\n",
         {"$A*1", "$B*2", "$C*3"}, {}, kClean, kLines},
    Case{"*** alone on its line saves a CSV report", "x\r\n***\r\nnext\r\n",
         {"x", "", kCsv, "next"}, {{ReportKind::Csv, "x\r\n"}}, kClean, kLines},
    Case{"a bare LF cuts nothing; one CR is cut", "$A*75\n$B*76\r\r\n", {"$A*75", "$B*76\r"},
         {}, kClean, kLines},
    Case{"*** before a bare LF saves too", "x\r\n***\n", {"x", "", kCsv},
         {{ReportKind::Csv, "x\r\n"}}, kClean, kLines},
    Case{"~~~ alone on its line clears", "keep\r\n~~~\r\nnew\r\n", {"new"}, {}, kClean, kLines},
    Case{"more than one CR makes it a line", "~~~\r\r\n", {"~~~\r"}, {}, kClean, kLines},
    Case{"text before or after the markers makes it a line", "a***\r\n***b\r\n~~~x\r\n",
         {"a***", "***b", "~~~x"}, {}, kClean, kLines},
    Case{"four markers or mixed markers are a line", "****\r\n~~*\r\n~*~\r\n",
         {"****", "~~*", "~*~"}, {}, kClean, kLines},
    Case{"single-'~' lines never add up to a clear", "~\r\n~\r\n~\r\n", {"~", "~", "~"}, {},
         kClean, kLines},
    Case{"^^^ first on its line saves at once; the rest is a line", "x\r\n^^^cd\r\n",
         {"x", "", kTxt, "cd"}, {{ReportKind::Text, "x\r\n"}}, kClean, kLines},
    Case{"^^^ inside a line is text", "ab^^^cd\r\n", {"ab^^^cd"}, {}, kClean, kLines},
    Case{"after a text save the line's rest starts no command", "^^^^^^\r\n^^^***\n",
         {"", kTxt, "^^^", "", SavedLine(ReportKind::Text, 2), "***"},
         {{ReportKind::Text, ""}, {ReportKind::Text, "\r\n" + kTxt + "\r\n^^^\r\n"}}, kClean,
         kLines},
    Case{"markers past a full line buffer are not at the line's start",
         k204 + "***\r\n" + k204 + "^^^\r\n", {k204, "***", k204, "^^^"}, {}, kClean, kLines},
    Case{"a zero byte is dropped, also inside a command", "*\0**\r\n"s, {"", kCsv},
         {{ReportKind::Csv, ""}}, kClean, kLines},
    Case{"unterminated markers stay gathered as bytes", "ab\r\n**", {"ab"}, {},
         {0, 0, 0, 2}, kLines}));

// Off mode keeps every marker as text but still drops zero bytes, cuts only a CR and splits at 204
// bytes.
INSTANTIATE_TEST_SUITE_P(OffMode, Interpret, ::testing::Values(
    Case{"every marker line is text", "~~~\r\n***\r\n^^^\r\n", {"~~~", "***", "^^^"}, {},
         kClean, kOff},
    Case{"zero bytes dropped, only a CR cut, long lines split",
         "a\0b\n"s + k300 + "\r\n", {"ab", std::string(204, 'a'), std::string(96, 'b')}, {},
         kClean, kOff}));

// SetMode zeroes the run counts but keeps the gathered line: "ab**" leaves star count 2, and after
// the round trip through lines mode the single '*' counts only 1, so the LF shows "abc" and
// nothing is saved.
TEST(InterpretMode, aNewModeDropsAPartialRunButKeepsTheLine)
{
    ReceiverHarness h;
    h.Feed("ab**");
    h.interpreter.SetMode(CommandMode::Lines);
    EXPECT_EQ(countsOf(h.interpreter.State()), (Counts{0, 0, 0, 2}));
    h.Feed("c");
    h.interpreter.SetMode(CommandMode::Runs);
    h.Feed("*\r\n");
    EXPECT_EQ(h.interpreter.Mode(), CommandMode::Runs);
    EXPECT_EQ(h.view.Lines(), std::vector<std::string>{"abc"});
    EXPECT_TRUE(h.opener.requests.empty());
}

// Parsing is exact: a different case, a missing letter, a trailing space and the empty name are
// all refused.
TEST(InterpretMode, namesRoundTripAndOthersAreRefused)
{
    for (CommandMode mode : kCommandModes)
        EXPECT_EQ(ParseCommandMode(CommandModeName(mode)), mode);
    EXPECT_EQ(CommandModeName(CommandMode::Lines), "lines");
    for (const char *other : {"", "Lines", "run", "lines "})
        EXPECT_EQ(ParseCommandMode(other), std::nullopt) << other;
}

} // namespace

namespace {

struct SaveSeen {
    ReportKind kind;
    std::string line;
    bool operator==(const SaveSeen &) const = default;
};

void PrintTo(const SaveSeen &s, std::ostream *out)
{
    *out << (s.kind == ReportKind::Csv ? "csv " : "txt ") << ::testing::PrintToString(s.line);
}

// The observer gets each save's kind and the gathered line that triggered it: the third sentence
// without its stars but with its CR, the "ab" gathered before "^^^", and the lone CR after "~***",
// where the stars ended the tilde run and reached three.
TEST(SaveObserver, isToldOfEachCommandedSaveWithTheLineThatEndedIt)
{
    ReceiverHarness h;
    std::vector<SaveSeen> seen;
    h.interpreter.SetSaveObserver([&](ReportKind kind, std::string_view line) {
        seen.push_back({kind, std::string(line)});
    });
    h.Feed("$GPGGA,1*4F\r\n$GPGSA,2*1C\r\n$GPRMC,3*7A\r\n" "ab^^^" "x\r\n~***\r\n");
    EXPECT_EQ(seen, (std::vector<SaveSeen>{{ReportKind::Csv, "$GPRMC,37A\r"}, {ReportKind::Text, "ab"},
                                           {ReportKind::Csv, "\r"}}));
    EXPECT_EQ(h.opener.requests.size(), 3u);
}

// A line and whether EndsLikeAChecksummedSentence should accept it.
struct SentenceCase {
    const char *line;
    bool checksummed;
};

class ChecksummedSentence : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(ChecksummedSentence, isToldByTheDollarAndTheTwoHexDigits)
{
    EXPECT_EQ(EndsLikeAChecksummedSentence(GetParam().line), GetParam().checksummed) << GetParam().line;
}

// A trailing CR and lowercase hex are both accepted; a line without the leading '$' or ending in
// non-hex letters is not.
INSTANTIATE_TEST_SUITE_P(Lines, ChecksummedSentence, ::testing::Values(
    SentenceCase{"$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,003.1,W6A\r", true},
    SentenceCase{"$GPGGA,1,4f", true},
    SentenceCase{"$GP,1,xz\r", false},
    SentenceCase{"GPGGA,1,4F\r", false},
    SentenceCase{"\r", false},
    SentenceCase{"$4F", false}));

} // namespace
