// The real program, started with --connect on a pseudo-terminal: what a device sends ends up,
// byte for byte, in the report files it writes.

#include "receiverprocess.h"

#include "tests/support/pty.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

namespace {

// The name of a report holding exactly `content`, once one is written.
QString waitForReport(ReceiverProcess &receiver, const QByteArray &content)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        for (const QString &name : receiver.ReportNames())
            if (receiver.ReportContent(name) == content)
                return name;
        QTest::qWait(20);
    }
    return {};
}

// Two lines that hold every byte value but zero, line feed and the three markers; each fits
// the program's line length, so neither is split.
QByteArray everyOrdinaryByteInTwoLines()
{
    QByteArray lines;
    for (int b = 1; b < 256; ++b) {
        if (b != '\n' && b != '*' && b != '^' && b != '~')
            lines.append(char(b));
        if (b == 0x7f || b == 0xff)
            lines.append("\r\n");
    }
    return lines;
}

} // namespace

class ReceiverEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void commandLineAnswersHelpVersionAndMistakes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--connect";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "2.0.0";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus";
        QTest::newRow("two ports") << QStringList{"a", "b"} << 2 << "PORT";
    }

    void commandLineAnswersHelpVersionAndMistakes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(KX4_RECEIVER_BIN), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), exitCode);
        QVERIFY2(program.readAll().contains(printed.toLatin1()), qPrintable(printed));
    }

    void receivedLinesAreSavedAsAReport()
    {
        Pty device;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device.SlavePath()});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(receiver.WaitUntilReceiving(device));

        QVERIFY(device.Write("~~~\r\n$GPGGA,123519,4807.038,N\r\nsecond line\r\n***\r\n"));
        const QString name = waitForReport(receiver, "$GPGGA,123519,4807.038,N\r\nsecond line\r\n");
        QVERIFY2(!name.isEmpty(), qPrintable(receiver.ReportNames().join(' ')));
        static const QRegularExpression stamped(QStringLiteral(
            R"(^Report\d\d-\d\d-\d{4}_\d\d-\d\d-\d\d(_\d+)?\.csv$)"));
        QVERIFY2(stamped.match(name).hasMatch(), qPrintable(name));
        QVERIFY(receiver.Running());
    }

    void everyOrdinaryByteValueComesBackUnchanged()
    {
        Pty device;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device.SlavePath()});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(receiver.WaitUntilReceiving(device));

        const QByteArray lines = everyOrdinaryByteInTwoLines();
        QVERIFY(device.Write("~~~\r\n" + lines + kForcedCsvSave));
        QVERIFY(!waitForReport(receiver, lines).isEmpty());
    }
};

QTEST_GUILESS_MAIN(ReceiverEndToEnd)
#include "receiver_e2e_test.moc"
