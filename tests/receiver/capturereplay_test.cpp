// Every device capture, replayed through the interpreter in the runs and the lines mode, gives
// its stored summary (tests/data/<capture>[.lines].summary; `make summaries` regenerates them).
// In the lines mode the replay must also show every line as the receiver sent it, checksums
// included, and save nothing before the closing command; in the runs mode its commands must be
// the ones an independent count of the capture's marker runs gives.

#include "capturereplay.h"

#include "tests/support/legendname.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cctype>
#include <tuple>

using kx4::CommandMode;
using kx4::CommandModeName;

namespace {

std::vector<std::string> captures()
{
    std::vector<std::string> names;
    for (const QString &name :
         QDir(QStringLiteral(KX4_NMEA_DIR)).entryList({"*.log"}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readCapture(const QString &name)
{
    return readAll(QDir(QStringLiteral(KX4_NMEA_DIR)).filePath(name));
}

// The view a standard receiver's output should give, worked out from the capture alone: each
// line without its LF and one CR, zero bytes dropped, rows of at most 204 bytes.
QByteArray expectedLinesView(const QByteArray &capture)
{
    QByteArray view;
    const QList<QByteArray> lines = StripLeadingComments(capture).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray rest = lines[i];
        if (i + 1 == lines.size() && rest.isEmpty())
            break; // nothing after the last LF
        rest.replace('\0', QByteArray());
        for (; rest.size() > 204; rest.remove(0, 204))
            view += rest.left(204) + "\r\n";
        if (rest.endsWith('\r'))
            rest.chop(1);
        view += rest + "\r\n";
    }
    return view;
}

using Param = std::tuple<std::string, CommandMode>;

class Capture : public ::testing::TestWithParam<Param> {};

TEST_P(Capture, replayGivesStoredSummary)
{
    const auto &[captureName, mode] = GetParam();
    const QString name = QString::fromStdString(captureName);
    const QByteArray capture = readCapture(name);
    ASSERT_FALSE(capture.isEmpty());
    const CaptureReplay replay = ReplayCapture(name, capture, mode);
    EXPECT_TRUE(replay.failures.isEmpty()) << replay.failures.join('\n').toStdString();

    const QString stored = QString::fromUtf8(readAll(
        QDir(QStringLiteral(KX4_SUMMARY_DIR)).filePath(SummaryFileName(name, mode))));
    ASSERT_FALSE(stored.isEmpty()) << "no stored summary for " << name.toStdString();
    EXPECT_EQ(Format(replay.summary).toStdString(), stored.toStdString());
    EXPECT_EQ(ParseSummary(stored), std::optional<ReplaySummary>(replay.summary));
}

INSTANTIATE_TEST_SUITE_P(Replays, Capture,
                         ::testing::Combine(::testing::ValuesIn(captures()),
                                            ::testing::Values(CommandMode::Runs, CommandMode::Lines)),
                         [](const ::testing::TestParamInfo<Param> &info) {
                             return LegendName(std::get<0>(info.param)) + "_"
                                    + std::string(CommandModeName(std::get<1>(info.param)));
                         });

// The commands a device's bytes give in the runs mode, counted from the marker runs alone: a
// marker adds to its own run and ends the others, a line feed ends a run of three '~' (clear)
// or '*' (CSV save), the third '^' saves a text report at once, and every command ends all
// three runs. Nothing else (text, line lengths, zero bytes) changes a run.
struct Commands {
    qint64 clears = 0, csv = 0, txt = 0;
};

Commands countCommands(const QByteArray &bytes)
{
    Commands c;
    qint64 tilde = 0, star = 0, caret = 0;
    const auto endRuns = [&] { tilde = star = caret = 0; };
    for (const char byte : bytes) {
        if (byte == '~') {
            ++tilde;
            star = caret = 0;
        } else if (byte == '*') {
            ++star;
            tilde = caret = 0;
        } else if (byte == '^') {
            ++caret;
            tilde = star = 0;
            if (caret == 3) {
                ++c.txt;
                endRuns();
            }
        } else if (byte == '\n' && (tilde == 3 || star == 3)) {
            ++(tilde == 3 ? c.clears : c.csv);
            endRuns();
        }
    }
    return c;
}

class RunsCapture : public ::testing::TestWithParam<std::string> {};

TEST_P(RunsCapture, commandsAreTheOnesTheMarkerRunsOfTheCaptureGive)
{
    const QString name = QString::fromStdString(GetParam());
    const QByteArray capture = readCapture(name);
    const ReplaySummary s = ReplayCapture(name, capture, CommandMode::Runs).summary;
    const Commands expected = countCommands(ReplayInput(capture, CommandMode::Runs));
    EXPECT_EQ(s.clears, expected.clears);
    EXPECT_EQ(s.csvReports, expected.csv);
    EXPECT_EQ(s.txtReports, expected.txt);
    EXPECT_GE(s.csvReports, 1); // the closing save at least
}

INSTANTIATE_TEST_SUITE_P(Replays, RunsCapture, ::testing::ValuesIn(captures()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return LegendName(info.param);
                         });

class LinesCapture : public ::testing::TestWithParam<std::string> {};

TEST_P(LinesCapture, showsEverySentenceWithItsChecksumAndSavesOnlyAtTheClosingLine)
{
    const QString name = QString::fromStdString(GetParam());
    const QByteArray capture = readCapture(name);
    const ReplaySummary s = ReplayCapture(name, capture, CommandMode::Lines).summary;

    const QByteArray view = expectedLinesView(capture);
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_EQ(s.reports.front(), SummariseReport("csv", view));
    EXPECT_EQ(s.linesAppended, view.count('\n'));
    EXPECT_EQ(s.clears, 0);
}

INSTANTIATE_TEST_SUITE_P(Replays, LinesCapture, ::testing::ValuesIn(captures()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return LegendName(info.param);
                         });

} // namespace
