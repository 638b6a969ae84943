// The real program against the simulated device under a fixed link, as a USB receiver is named
// by /dev/serial/by-id/...: the device goes away and comes back under the same link, and the
// program picks reception up again by itself, unless started with --no-reconnect, and marks
// where it did; a device that is not there yet at start is waited for the same way.

#include "tests/support/receiverprocess.h"
#include "tests/support/simprocess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

using kx4::test::ReceiverProcess;
using kx4::test::SimOptions;
using kx4::test::SimProcess;

// The simulated device under `link`: generated sentences without checksums (no marker byte in
// them), and a CSV save twice a second, so every report shows how far reception has come.
QStringList deviceUnder(const QString &link)
{
    return {"--link", link, "--rate", "5", "--save-csv-every", "0.5", "--settle-ms", "200"};
}

const SimOptions kForwarded{.errors = SimOptions::Errors::Forwarded};

// The largest report: the view only grows here, so it is the latest.
QByteArray latestReport(const ReceiverProcess &receiver)
{
    QByteArray latest;
    for (const QString &name : receiver.ReportNames()) {
        const QByteArray content = receiver.ReportContent(name);
        if (content.size() > latest.size())
            latest = content;
    }
    return latest;
}

// Waits until a report shows sentences received after the loss was logged.
bool waitForReceptionAfterLoss(const ReceiverProcess &receiver, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QByteArray report = latestReport(receiver);
        const qsizetype loss = report.indexOf("Connection to the port was lost");
        if (loss >= 0 && report.indexOf("$GP", loss) >= 0)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// The program's standard error in a file of the test's own, where its debug log of failed
// opens (asked for in initTestCase) shows that it tried again.
class ErrorLog {
public:
    ErrorLog() { m_file.open(); }
    std::function<void()> InChild() const
    {
        const int fd = m_file.handle();
        return [fd] { ::dup2(fd, STDERR_FILENO); };
    }
    qsizetype FailedOpens() const
    {
        QFile log(m_file.fileName());
        return log.open(QIODevice::ReadOnly) ? log.readAll().count(" failed: Unable to open com port (win error code: 2)\n") : 0;
    }
    // True once `count` more opens than `since` failed for want of the device, within `timeoutMs`.
    bool WaitForFailedOpens(qsizetype since, qsizetype count, int timeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && FailedOpens() < since + count)
            QTest::qWait(50);
        return FailedOpens() >= since + count;
    }

private:
    QTemporaryFile m_file;
};

bool waitForFirstReport(const ReceiverProcess &receiver, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && receiver.ReportNames().isEmpty())
        QTest::qWait(50);
    return !receiver.ReportNames().isEmpty();
}

} // namespace

class ReconnectEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QT_LOGGING_RULES", "kx4.serial.debug=true"); }

    void deviceBackUnderItsLinkIsReceivedAgain_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("reconnect automatically") << true;
        QTest::newRow("--no-reconnect") << false;
    }

    void deviceBackUnderItsLinkIsReceivedAgain()
    {
        QFETCH(bool, reconnect);
        QTemporaryDir linkDir;
        const QString link = linkDir.filePath(QStringLiteral("gps"));
        auto first = std::make_unique<SimProcess>(deviceUnder(link), kForwarded);
        QVERIFY(!first->DevicePath().isEmpty());
        QStringList arguments{"--connect", link};
        if (!reconnect)
            arguments.prepend(QStringLiteral("--no-reconnect"));
        ErrorLog errors;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), arguments, {.inChild = errors.InChild()});
        QVERIFY(receiver.WaitUntilOpen(first->DevicePath(), 30000));
        QVERIFY(waitForFirstReport(receiver, 30000));

        QVERIFY(first->Stop());
        QVERIFY(!QFileInfo::exists(link));
        if (reconnect) // attempts on the missing link meanwhile, logged by none of them
            QVERIFY(errors.WaitForFailedOpens(0, 3, 60000));
        else
            QTest::qWait(1500); // time it would have had to try

        SimProcess second(deviceUnder(link), kForwarded);
        QVERIFY(!second.DevicePath().isEmpty());
        QCOMPARE(receiver.WaitUntilOpen(second.DevicePath(), reconnect ? 30000 : 2000), reconnect);
        if (reconnect) {
            QVERIFY(waitForReceptionAfterLoss(receiver, 30000));
        } else {
            QVERIFY(!receiver.WaitUntilOpen(second.DevicePath(), 1500));
        }
        QVERIFY(receiver.Running());

        const QByteArray report = latestReport(receiver);
        QCOMPARE(report.count("Connection to the port was lost (win error code: "), reconnect ? 1 : 0);
        QCOMPARE(report.count("\r\nTComPort\r\nConnection to the port was restored\r\n"), reconnect ? 1 : 0);
        QCOMPARE(report.count("Unable to open com port"), 0);
    }

    // Started before the receiver is plugged in: the failed open is logged once, then the port
    // is tried silently until the device is there.
    void deviceThatIsNotThereYetIsWaitedFor()
    {
        QTemporaryDir linkDir;
        const QString link = linkDir.filePath(QStringLiteral("gps"));
        ErrorLog errors;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", link}, {.inChild = errors.InChild()});
        // The receiver is plugged in after the program has tried it a few times.
        QVERIFY(errors.WaitForFailedOpens(0, 3, 60000));

        SimProcess device(deviceUnder(link), kForwarded);
        QVERIFY(!device.DevicePath().isEmpty());
        QVERIFY(receiver.WaitUntilOpen(device.DevicePath(), 30000));
        QVERIFY(waitForFirstReport(receiver, 30000));
        const QByteArray report = latestReport(receiver);
        QCOMPARE(report.count("\r\nEComPort\r\nUnable to open com port (win error code: 2)\r\n"), 1);
        QCOMPARE(report.count("Connection to the port was restored"), 0);
        QVERIFY(report.contains("$GP"));
    }
};

QTEST_GUILESS_MAIN(ReconnectEndToEnd)
#include "reconnect_e2e_test.moc"
