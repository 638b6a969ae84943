// Every capture of real device output, played by the simulated device through a
// pseudo-terminal into the real program, in the runs and the lines mode (--commands): the
// report files it writes must be the ones the interpreter's own replay expects
// (tests/data/<capture>[.lines].summary). One expected outcome per capture and mode, whichever
// road the bytes took.

#include "receiverprocess.h"

#include "tests/support/replaysummary.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(CommandMode)

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<ReplayReport> sorted(std::vector<ReplayReport> reports)
{
    std::sort(reports.begin(), reports.end(), [](const ReplayReport &a, const ReplayReport &b) {
        return std::tie(a.kind, a.sha256, a.bytes) < std::tie(b.kind, b.sha256, b.bytes);
    });
    return reports;
}

std::vector<ReplayReport> reportsWritten(const ReceiverProcess &receiver)
{
    std::vector<ReplayReport> reports;
    for (const QString &name : receiver.ReportNames())
        reports.push_back(SummariseReport(name.endsWith(QLatin1String(".txt")) ? "txt" : "csv",
                                          receiver.ReportContent(name)));
    return reports;
}

// The simulated device on its own pseudo-terminal, playing `file` once as fast as it is read.
class SimulatedDevice {
public:
    explicit SimulatedDevice(const QString &file)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KX4_GPS_SIM_BIN),
                        {"--play", file, "--fast", "--once", "--settle-ms", "500"});
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
            m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~SimulatedDevice()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString Device() const { return m_device; }
    bool WaitUntilDone(int ms) { return m_process.waitForFinished(ms) && m_process.exitCode() == 0; }

private:
    QProcess m_process;
    QString m_device;
};

} // namespace

class ReplayEndToEnd : public QObject {
    Q_OBJECT
private slots:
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
        const auto expected = ParseSummary(QString::fromUtf8(
            readFile(QStringLiteral(KX4_SUMMARY_DIR "/") + SummaryFileName(name, mode))));
        QVERIFY2(expected, "no expected summary");

        QTemporaryDir scratch;
        const QString input = scratch.filePath(QStringLiteral("input"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ReplayInput(readFile(capture), mode));
        file.close();

        SimulatedDevice device(input);
        QVERIFY(!device.Device().isEmpty());
        const QString modeName = QString::fromLatin1(CommandModeName(mode).data());
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN),
                                 {"--commands", modeName, "--connect", device.Device()});
        QVERIFY(device.WaitUntilDone(120000));

        const std::size_t count = std::size_t(expected->csvReports + expected->txtReports);
        const QDeadlineTimer deadline(60000);
        std::vector<ReplayReport> written;
        while (!deadline.hasExpired()) {
            written = reportsWritten(receiver);
            if (written.size() >= count && sorted(written) == sorted(expected->reports))
                break;
            QTest::qWait(50);
        }
        QCOMPARE(written.size(), count);
        QVERIFY(sorted(written) == sorted(expected->reports));
        QVERIFY(receiver.Running());
    }
};

QTEST_GUILESS_MAIN(ReplayEndToEnd)
#include "replay_e2e_test.moc"
