// Every capture of real device output, played by the simulated device through a
// pseudo-terminal into the real program, in the runs and the lines mode (--commands): the
// report files it writes must be the ones the interpreter's own replay expects
// (tests/data/<capture>[.lines].summary). One expected outcome per capture and mode, whichever
// road the bytes took.

#include "tests/support/receiverprocess.h"
#include "tests/support/replaysummary.h"
#include "tests/support/simprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using kx4::CommandMode;
using kx4::CommandModeName;

// Registers CommandMode with Qt's metatype system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(CommandMode)

namespace {

// A file that cannot be opened gives an empty array instead of an error, so the problem surfaces
// in whichever check uses the bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Orders reports by kind, then digest, then size. Two lists then compare equal whatever order the
// receiver wrote them in. The argument is taken by value, so the caller's list is left as it was.
std::vector<ReplayReport> sorted(std::vector<ReplayReport> reports)
{
    std::sort(reports.begin(), reports.end(), [](const ReplayReport &a, const ReplayReport &b) {
        return std::tie(a.kind, a.sha256, a.bytes) < std::tie(b.kind, b.sha256, b.bytes);
    });
    return reports;
}

// Summarises every report the receiver has written so far. A name ending in ".txt" is summarised
// as txt, and any other name as csv.
std::vector<ReplayReport> reportsWritten(const kx4::test::ReceiverProcess &receiver)
{
    std::vector<ReplayReport> reports;
    for (const QString &name : receiver.ReportNames())
        reports.push_back(SummariseReport(name.endsWith(QLatin1String(".txt")) ? "txt" : "csv",
                                          receiver.ReportContent(name)));
    return reports;
}

} // namespace

class ReplayEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // One row per capture and mode: every *.log file in the captures folder, in name order, first
    // all in runs mode and then all in lines mode. An empty folder fails the test rather than
    // passing with no rows.
    void captureGivesTheExpectedReports_data()
    {
        QTest::addColumn<QString>("capture");
        QTest::addColumn<CommandMode>("mode");
        const QDir captures(QStringLiteral(KX4_NMEA_DIR));
        const QStringList logs = captures.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
        QVERIFY(!logs.isEmpty());
        for (CommandMode mode : {CommandMode::Runs, CommandMode::Lines})
            for (const QString &log : logs)
                QTest::addRow("%s %s", qPrintable(log), CommandModeName(mode).data())
                    << captures.filePath(log) << mode;
    }

    void captureGivesTheExpectedReports()
    {
        QFETCH(QString, capture);
        QFETCH(CommandMode, mode);
        const QString name = QFileInfo(capture).fileName();
        // The expected summary is looked up by the capture's file name and the mode. A missing or
        // unparsable summary stops the row at the next check.
        const auto expected = ParseSummary(QString::fromUtf8(
            readFile(QStringLiteral(KX4_SUMMARY_DIR "/") + SummaryFileName(name, mode))));
        QVERIFY2(expected, "no expected summary");

        QTemporaryDir scratch;
        const QString input = scratch.filePath(QStringLiteral("input"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The device does not play the capture bytes directly; it plays what ReplayInput makes of
        // them for this mode.
        file.write(ReplayInput(readFile(capture), mode));
        file.close();

        // The simulated device playing the input once, as fast as it is read.
        kx4::test::SimProcess device({"--play", input, "--fast", "--once", "--settle-ms", "500"},
                                     {.errors = kx4::test::SimOptions::Errors::Forwarded, .linked = true});
        QVERIFY(!device.DevicePath().isEmpty());
        const QString modeName = QString::fromLatin1(CommandModeName(mode).data());
        kx4::test::ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN),
                                            {"--commands", modeName, "--connect", device.Link()});
        // The device must finish playing and exit with 0 within two minutes before any report is
        // looked at.
        QCOMPARE(device.WaitForExit(std::chrono::minutes(2)), 0);

        const std::size_t count = std::size_t(expected->csvReports + expected->txtReports);
        const QDeadlineTimer deadline(60000);
        std::vector<ReplayReport> written;
        // Polls every 50 ms for up to 60 s. It stops once at least the expected number of reports
        // is written and the sorted lists match. The comparisons after the loop report whatever
        // the last poll saw.
        while (!deadline.hasExpired()) {
            written = reportsWritten(receiver);
            if (written.size() >= count && sorted(written) == sorted(expected->reports))
                break;
            QTest::qWait(50);
        }
        QCOMPARE(written.size(), count);
        QVERIFY(sorted(written) == sorted(expected->reports));
        // The receiver must still be running after writing all its reports.
        QVERIFY(receiver.Running());
    }
};

QTEST_GUILESS_MAIN(ReplayEndToEnd)
#include "replay_e2e_test.moc"
