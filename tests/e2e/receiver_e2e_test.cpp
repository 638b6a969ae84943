// The real program, started with --connect on a pseudo-terminal: what a device sends ends up,
// byte for byte, in the report files it writes.

#include "tests/support/pty.h"
#include "tests/support/receiverprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using kx4::test::Ended;
using kx4::test::kForcedCsvSave;
using kx4::test::ReceiverProcess;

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
    // Answered before any window exists, so over SSH or in a script too: no display at all.
    void commandLineAnswersHelpVersionAndMistakesWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("help") << QStringList{"--help"} << 0
                              << QStringList{"--connect", "--commands <runs|lines|off>", "--arrival-times", "--glance", "[PORT]"};
        QTest::newRow("version") << QStringList{"--version"} << 0 << QStringList{"KX4 Receiver 2 2.0.0"};
        QTest::newRow("Qt's own options pass") << QStringList{"-platform", "xcb", "--style=fusion", "--version"}
                                               << 0 << QStringList{"2.0.0"};
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QStringList{"Unknown option 'bogus'"};
        QTest::newRow("two ports") << QStringList{"a", "b"} << 2 << QStringList{"Only one PORT may be given."};
        QTest::newRow("unknown mode") << QStringList{"--commands", "line"} << 2
                                      << QStringList{"Unknown value for --commands: line (runs, lines or off)."};
    }

    void commandLineAnswersHelpVersionAndMistakesWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, printed);
        const Ended ended = kx4::test::RunToEnd(QStringLiteral(KX4_RECEIVER_BIN), arguments, kx4::test::WithoutDisplay(),
                                                {}, 30000);
        const QByteArray output = ended.out + ended.err;
        QCOMPARE(ended.status, QProcess::NormalExit);
        QCOMPARE(ended.code, exitCode);
        for (const QString &text : printed)
            QVERIFY2(output.contains(text.toLatin1()), output.constData());
        QVERIFY2(!output.contains("display"), output.constData());
    }

    void theWindowWithoutADisplayStillGetsQtsMessage()
    {
        const Ended ended = kx4::test::RunToEnd(QStringLiteral(KX4_RECEIVER_BIN), {"--commands", "lines"},
                                                kx4::test::WithoutDisplay(), {}, 30000);
        const QByteArray output = ended.out + ended.err;
        QVERIFY(ended.status == QProcess::CrashExit || ended.code != 0);
        QVERIFY2(output.contains("could not connect to display"), output.constData());
    }

    // A link whose name is not UTF-8 (the bytes \xff\xfe), as the system passes it on the command
    // line: the program opens the device behind it.
    void portPathThatIsNotUtf8_opensFromTheCommandLine()
    {
        Pty device;
        QTemporaryDir folder;
        const QByteArray link = QFile::encodeName(folder.path()) + "/gps\xff\xfe";
        QCOMPARE(::symlink(QFile::encodeName(device.SlavePath()).constData(), link.constData()), 0);
        // Through the shell: QProcess passes arguments as text, and no text encodes these bytes.
        ReceiverProcess receiver(QStringLiteral("/bin/sh"),
                                 {"-c", R"sh(exec "$0" --connect "$1$(printf '\377\376')")sh",
                                  QStringLiteral(KX4_RECEIVER_BIN), folder.path() + "/gps"});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(receiver.WaitUntilReceiving(device));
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
