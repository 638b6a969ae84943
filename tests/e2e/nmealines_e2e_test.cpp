// A standard NMEA receiver into the real program started with --commands lines: an hour of
// sentences with "*hh" checksums (3600 fixes from the simulated device, sent a hundred a second)
// saves no report until the device's own "***" line, and that report holds every sentence
// whole, its checksum included and correct: byte for byte what the program's raw record of the
// same run holds before that line, however fast this machine let the two programs run.

#include "tests/support/receiverprocess.h"
#include "tests/support/simprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using kx4::test::ReceiverProcess;
using kx4::test::SimOptions;
using kx4::test::SimProcess;

namespace {

constexpr int kFixes = 3600;
constexpr int kRate = 100;
constexpr int kStreamSeconds = kFixes / kRate;

// The XOR of the bytes between '$' and '*', as two hex digits.
QByteArray checksumOf(const QByteArray &sentence)
{
    unsigned char sum = 0;
    for (qsizetype i = 1; i < sentence.size() && sentence[i] != '*'; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

} // namespace

class NmeaLinesEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void anHourOfChecksummedSentencesSavesOnlyAtTheSaveLine()
    {
        SimProcess device({"--checksums", "--rate", QString::number(kRate), "--fast", "--settle-ms", "500",
                           "--save-csv-every", QString::number(kStreamSeconds)},
                          {.errors = SimOptions::Errors::Forwarded, .linked = true});
        QVERIFY(!device.DevicePath().isEmpty());
        const QString path = device.Link(); // the program retries it after the device's end
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN),
                                 {"--commands", "lines", "--record", "raw.log", "--connect", path});

        const QDeadlineTimer deadline((kStreamSeconds + 60) * 1000);
        while (receiver.ReportNames().isEmpty() && !deadline.hasExpired())
            QTest::qWait(200);
        const QString held = QFileInfo(path).canonicalFilePath(); // while the device is there
        device.Terminate(); // before its next save falls due
        QVERIFY(device.WaitForExit(std::chrono::seconds(10)) >= 0);
        // The program lets go of the device once it has read the last byte before the hang-up.
        QVERIFY(receiver.WaitUntilReleased(held, 30000));
        QCOMPARE(receiver.ReportNames().size(), 1);

        const QList<QByteArray> lines =
            receiver.ReportContent(receiver.ReportNames().front()).split('\n');
        static const QRegularExpression sentence(QStringLiteral(R"(^\$GP[A-Z]{3},[^*]*\*[0-9A-F]{2}\r$)"));
        int fixes = 0;
        for (const QByteArray &line : lines.mid(0, lines.size() - 1)) {
            QVERIFY2(sentence.match(QString::fromLatin1(line)).hasMatch(), line.constData());
            QCOMPARE(line.mid(line.indexOf('*') + 1, 2), checksumOf(line));
            fixes += line.startsWith("$GPGGA");
        }
        QVERIFY(lines.last().isEmpty());
        QFile record(receiver.Folder() + QStringLiteral("/raw.log"));
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray raw = record.readAll();
        const qsizetype saveLine = raw.indexOf("\n***");
        QVERIFY(saveLine > 0);
        QVERIFY(receiver.ReportContent(receiver.ReportNames().front()) == raw.left(saveLine + 1));
        // The device skips fixes that fall due while it is still sending: how many depends on
        // how fast this machine lets the two programs run, not on the program alone.
        QVERIFY(fixes > 0);
        qInfo("%d of %d fixes arrived", fixes, kFixes);
        QVERIFY(receiver.Running());
    }
};

QTEST_GUILESS_MAIN(NmeaLinesEndToEnd)
#include "nmealines_e2e_test.moc"
