// The connection without a window, over real pseudo-terminals: every operator command from
// each state, the resets, the status decision, failed and refused steps, the lost device, and
// the road of received bytes into the view and into report files. Reconnection: its own file.

#include "controlfixture.h"

#include "tests/support/pty.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QThread>

using kx4::CommandMode;
using kx4::LinkStatus;
using kx4::Notice;
using kx4::TComPort;
using kx4::TComPortSettings;

namespace {

enum class Command { Toggle, Setup, Exit, Lost };

QStringList reportFiles(const ControlFixture &f)
{
    return QDir(f.dir.path()).entryList(QDir::Files, QDir::Name);
}

// A control open on a fresh pseudo-terminal.
struct Connected {
    Pty pty;
    ControlFixture f;
    Connected()
    {
        f.usePort(pty.SlavePath());
        f.control.Toggle();
        f.changes.clear();
    }
};

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(LinkStatus)

class ConnectionControlTest : public QObject {
    Q_OBJECT
private slots:
    // The receiving flag is seen through the status taken after the command: data that came
    // before a Setup still shows once, as the flag is left to the timer.
    void everyCommandFromEachState_data()
    {
        QTest::addColumn<bool>("startOpen");
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("openAfter");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<LinkStatus>("statusAfter");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("closed: Connect") << false << Command::Toggle << true << QStringList{"open Connected"}
                                         << LinkStatus::Connected << QStringList{};
        QTest::newRow("closed: Setup") << false << Command::Setup << false << QStringList{}
                                       << LinkStatus::Receiving << QStringList{};
        QTest::newRow("closed: Exit") << false << Command::Exit << false << QStringList{}
                                      << LinkStatus::Receiving << QStringList{};
        QTest::newRow("open: Disconnect") << true << Command::Toggle << false
                                          << QStringList{"closed NotConnected"} << LinkStatus::NotConnected
                                          << QStringList{};
        QTest::newRow("open: Setup") << true << Command::Setup << false << QStringList{"closed"}
                                     << LinkStatus::Receiving << QStringList{};
        QTest::newRow("open: Exit") << true << Command::Exit << false << QStringList{"closed"}
                                    << LinkStatus::Receiving << QStringList{};
        QTest::newRow("open: device lost") << true << Command::Lost << false
                                           << QStringList{"closed NotConnected"} << LinkStatus::NotConnected
                                           << QStringList{kLostEntry};
    }

    void everyCommandFromEachState()
    {
        QFETCH(bool, startOpen);
        QFETCH(Command, command);
        Pty pty;
        ControlFixture f;
        f.usePort(pty.SlavePath());
        f.control.Toggle();
        QVERIFY(pty.Write("x\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"x"}); // the receiving flag is set now
        if (!startOpen)
            f.control.PrepareForSetup(); // closed, the flag still set
        f.control.SetReconnect(false);
        f.changes.clear();

        switch (command) {
        case Command::Toggle: f.run([&] { f.control.Toggle(); }); break;
        case Command::Setup: f.run([&] { f.control.PrepareForSetup(); }); break;
        case Command::Exit: f.run([&] { f.control.CloseForExit(); }); break;
        case Command::Lost:
            pty.CloseMaster();
            QTRY_VERIFY(!f.log.isEmpty());
            break;
        }

        QTEST(f.port.Connected(), "openAfter");
        QTEST(f.changes, "changes");
        QTEST(f.control.TakeStatus(), "statusAfter");
        QTEST(f.log, "log");
    }

    void statusIsTakenFromTheFlagThenThePort_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("dataCame");
        QTest::addColumn<LinkStatus>("status");
        QTest::newRow("open, data came") << true << true << LinkStatus::Receiving;
        QTest::newRow("open, quiet") << true << false << LinkStatus::Connected;
        QTest::newRow("closed, data came before the close") << false << true << LinkStatus::Receiving;
        QTest::newRow("closed, quiet") << false << false << LinkStatus::NotConnected;
    }

    void statusIsTakenFromTheFlagThenThePort()
    {
        QFETCH(bool, open);
        QFETCH(bool, dataCame);
        Pty pty;
        ControlFixture f;
        f.usePort(pty.SlavePath());
        if (open || dataCame)
            f.control.Toggle();
        if (dataCame) {
            QVERIFY(pty.Write("x\r\n"));
            QTRY_COMPARE(f.viewLines(), QStringList{"x"});
        }
        if (!open && dataCame)
            f.control.PrepareForSetup(); // closes and leaves the flag to the timer
        QTEST(f.control.TakeStatus(), "status");
        f.steadyMs += 1000; // the next tick, a second later
        QCOMPARE(f.control.TakeStatus(), open ? LinkStatus::Connected : LinkStatus::NotConnected);
    }

    // Ticks on the decision's own clock after one batch read at 0 ms: "not receiving" only
    // once a whole second went by without a read, however close two ticks come.
    void notReceivingOnlyAfterASecondWithoutReads_data()
    {
        QTest::addColumn<QList<qint64>>("ticksAt");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("a tick right after a late one")
            << QList<qint64>{900, 990} << QStringList{"Receiving", "Receiving"};
        QTest::newRow("two ticks close together, then a second later")
            << QList<qint64>{400, 450, 999, 1000} << QStringList{"Receiving", "Receiving", "Receiving", "Connected"};
        QTest::newRow("ticks a second apart") << QList<qint64>{1000, 2000} << QStringList{"Receiving", "Connected"};
        QTest::newRow("a late tick takes what came before it")
            << QList<qint64>{2500, 2600} << QStringList{"Receiving", "Connected"};
    }

    void notReceivingOnlyAfterASecondWithoutReads()
    {
        QFETCH(QList<qint64>, ticksAt);
        Pty pty;
        ControlFixture f;
        f.usePort(pty.SlavePath());
        f.control.Toggle();
        QVERIFY(pty.Write("x\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"x"});
        QStringList statuses;
        for (const qint64 at : ticksAt) {
            f.steadyMs = at;
            statuses << statusName(f.control.TakeStatus());
        }
        QTEST(statuses, "statuses");
    }

    // Bytes that wait to be read (the UI thread was busy for more than a second) are received
    // bytes: the tick that comes first after the wait does not call them "not receiving".
    void bytesWaitingToBeReadAreReceiving()
    {
        Pty pty;
        ControlFixture f;
        f.usePort(pty.SlavePath());
        f.control.Toggle();
        QVERIFY(pty.Write("x\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"x"});
        QCOMPARE(f.control.TakeStatus(), LinkStatus::Receiving);
        f.steadyMs = 1500;
        QCOMPARE(f.control.TakeStatus(), LinkStatus::Connected);

        QVERIFY(pty.Write("y\r\n"));
        const QDeadlineTimer deadline(30000); // no event loop meanwhile: the bytes stay unread
        while (!f.port.BytesWaiting() && !deadline.hasExpired())
            QThread::msleep(1);
        QVERIFY(f.port.BytesWaiting());
        f.steadyMs = 3000;
        QCOMPARE(f.control.TakeStatus(), LinkStatus::Receiving);
        QTRY_COMPARE(f.viewLines(), (QStringList{"x", "y"}));
        QVERIFY(!f.port.BytesWaiting());
    }

    // However far the partial line and run had got when the command came (the bytes may not
    // even have been read yet), nothing of them completes after it.
    void partialLineAndMarkerRunDoNotSurviveReopenOrSetup()
    {
        Connected c;
        QVERIFY(c.pty.Write("abc\r\npar**"));
        QTRY_COMPARE(c.f.viewLines(), QStringList{"abc"});
        c.f.control.Toggle();
        c.f.control.Toggle();
        QVERIFY(c.pty.Write("*tial\r\n~~"));
        QTRY_COMPARE(c.f.viewLines(), (QStringList{"abc", "tial"}));

        c.f.control.PrepareForSetup();
        c.f.control.Toggle();
        QVERIFY(c.pty.Write("~\r\n"));
        QTRY_COMPARE(c.f.viewLines().size(), 3);
        QCOMPARE(c.f.viewLines(), (QStringList{"abc", "tial", ""}));
        QCOMPARE(reportFiles(c.f), QStringList{});
    }

    void theCommandModeReachesTheInterpreter()
    {
        Connected c;
        c.f.control.SetCommandMode(CommandMode::Lines);
        QCOMPARE(c.f.control.GetCommandMode(), CommandMode::Lines);
        QVERIFY(c.pty.Write("$GPGGA,1*4F\r\n***\r\n"));
        QTRY_COMPARE(reportFiles(c.f).size(), 1); // the star of a checksum is text in this mode
        QCOMPARE(c.f.viewLines().first(), QStringLiteral("$GPGGA,1*4F"));
    }

    // A failed Connect clears the flag that data before a Setup had set.
    void failedOpenThrowsAndCanBeRetried()
    {
        Pty pty;
        ControlFixture f;
        f.usePort(pty.SlavePath());
        f.control.Toggle();
        QVERIFY(pty.Write("x\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"x"});
        f.control.PrepareForSetup();
        f.changes.clear();
        f.usePort(QStringLiteral("/dev/kx4-no-such-port"));
        f.run([&] { f.control.Toggle(); });
        QCOMPARE(f.log, QStringList{"EComPort: Unable to open com port (win error code: 2)"});
        QCOMPARE(f.control.TakeStatus(), LinkStatus::NotConnected);
        QCOMPARE(f.changes, QStringList{});
        f.run([&] { f.control.Toggle(); });
        QCOMPARE(f.log.size(), 2);
    }

    void portHeldByAnotherOpenerCannotBeOpened()
    {
        Pty pty;
        TComPort other;
        TComPortSettings settings;
        settings.Port = pty.SlavePath();
        other.SetSettings(settings);
        other.Open();
        ControlFixture f;
        f.usePort(pty.SlavePath());
        f.run([&] { f.control.Toggle(); });
        QVERIFY(!f.port.Connected());
        QCOMPARE(f.log.size(), 1);
        QVERIFY(f.log[0].startsWith(QStringLiteral("EComPort: Unable to open com port (win error code: ")));
    }

    // A driver that refuses the purge before a close does not keep the port open.
    void refusedPurgeIsLoggedAndThePortClosesAllTheSame_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("Disconnect") << Command::Toggle << QStringList{"closed NotConnected"};
        QTest::newRow("Setup") << Command::Setup << QStringList{"closed"};
        QTest::newRow("Exit") << Command::Exit << QStringList{"closed"};
    }

    void refusedPurgeIsLoggedAndThePortClosesAllTheSame()
    {
        QFETCH(Command, command);
        Connected c;
        c.f.port.refusePurge = true;
        if (command == Command::Toggle)
            c.f.run([&] { c.f.control.Toggle(); });
        else if (command == Command::Setup)
            c.f.run([&] { c.f.control.PrepareForSetup(); });
        else
            c.f.run([&] { c.f.control.CloseForExit(); });
        QVERIFY(!c.f.port.Connected());
        QCOMPARE(c.f.log, QStringList{"EComPort: PurgeComm function failed (win error code: 5)"});
        QTEST(c.f.changes, "changes");
    }

    // A port that opened but failed the steps right after is closed again: nothing it receives
    // is interpreted behind a "&Connect" caption, and the next Connect is an ordinary open.
    void portThatFailsRightAfterOpeningIsClosedAgain_data()
    {
        QTest::addColumn<bool>("modemRead");
        QTest::addColumn<QString>("logged");
        QTest::newRow("modem-status read") << true << "EComPort: GetCommModemStatus function failed (win error code: 5)";
        QTest::newRow("purge after the open") << false << "EComPort: PurgeComm function failed (win error code: 5)";
    }

    void portThatFailsRightAfterOpeningIsClosedAgain()
    {
        QFETCH(bool, modemRead);
        QFETCH(QString, logged);
        Pty pty;
        ControlFixture f;
        f.usePort(pty.SlavePath());
        (modemRead ? f.port.failModemRead : f.port.refusePurge) = true;
        f.run([&] { f.control.Toggle(); });
        QCOMPARE(f.log, QStringList{logged});
        QVERIFY(!f.port.Connected());
        QCOMPARE(f.changes, QStringList{});
        QCOMPARE(f.control.TakeStatus(), LinkStatus::NotConnected);

        f.port.failModemRead = f.port.refusePurge = false;
        f.control.Toggle();
        QVERIFY(f.port.Connected());
        QCOMPARE(f.changes, QStringList{"open Connected"});
        QVERIFY(pty.Write("seen\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"seen"});
    }

    // Three checksummed sentences in the runs mode save a report: told once a connection, and
    // not for the device's own save commands or in the lines mode.
    void savesFromNmeaChecksumsAreNoticedOncePerConnection()
    {
        Connected c;
        int notices = 0;
        c.f.control.OnNotice = [&notices](Notice notice) { notices += notice == Notice::ChecksumSaves; };
        const QByteArray sentences = "$GPGGA,1*4F\r\n$GPGSA,2*1C\r\n$GPRMC,3*7A\r\n";
        QVERIFY(c.pty.Write("x\r\n***\r\n" + sentences + sentences));
        QTRY_COMPARE(reportFiles(c.f).size(), 3);
        QCOMPARE(notices, 1);

        c.f.control.Toggle();
        c.f.control.Toggle();
        QVERIFY(c.pty.Write(sentences));
        QTRY_COMPARE(reportFiles(c.f).size(), 4);
        QCOMPARE(notices, 2);

        c.f.control.SetCommandMode(CommandMode::Lines);
        c.f.control.Toggle();
        c.f.control.Toggle();
        QVERIFY(c.pty.Write(sentences + "***\r\n"));
        QTRY_COMPARE(reportFiles(c.f).size(), 5);
        QCOMPARE(notices, 2);
    }

    void receivedCommandsClearAndSaveReports()
    {
        Connected c;
        QVERIFY(c.pty.Write("junk\r\n~~~\r\nA\r\nB\r\n***\r\n"));
        const QString csv = QStringLiteral("Report05-03-2009_07-08-09.csv");
        QTRY_COMPARE(reportFiles(c.f), QStringList{csv});
        QFile report(QDir(c.f.dir.path()).filePath(csv));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QCOMPARE(report.readAll(), QByteArray("A\r\nB\r\n"));
        // The opener is given the file's full path.
        const QDir folder(c.f.dir.path());
        QCOMPARE(c.f.opener.requests.at(0), (OpenRequest{folder.absoluteFilePath(csv), QString()}));
        QCOMPARE(c.f.viewLines(), (QStringList{"A", "B", "", "file: " + csv + " saved."}));

        QVERIFY(c.pty.Write("ab^^^"));
        const QString txt = QStringLiteral("Report05-03-2009_07-08-09.txt");
        QTRY_COMPARE(c.f.opener.requests.size(), 2u);
        QCOMPARE(c.f.opener.requests[1], (OpenRequest{QStringLiteral("write.exe"), folder.absoluteFilePath(txt)}));
        QVERIFY(reportFiles(c.f).contains(txt));
    }
};

QTEST_GUILESS_MAIN(ConnectionControlTest)
#include "connectioncontrol_test.moc"
