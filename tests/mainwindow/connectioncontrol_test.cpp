// The connection without a window, over real pseudo-terminals: every operator command from
// each state, the resets, the status decision, failed and refused steps, the lost device, and
// the road of received bytes into the view and into report files. Reconnection: its own file.

#include "controlfixture.h"

#include "tests/support/pty.h"

#include <QDir>
#include <QTest>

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
    void everyCommandFromEachState_data()
    {
        QTest::addColumn<bool>("startOpen");
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("openAfter");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("lineAndMarkersDropped");
        QTest::addColumn<int>("receivingAfter");
        QTest::addColumn<QStringList>("log");
        // From closed, the receiving flag is still set by data that came before a Setup.
        QTest::newRow("closed: Connect") << false << Command::Toggle << true << QStringList{"open Connected"}
                                         << true << 0 << QStringList{};
        QTest::newRow("closed: Setup") << false << Command::Setup << false << QStringList{} << true << 1
                                       << QStringList{};
        QTest::newRow("closed: Exit") << false << Command::Exit << false << QStringList{} << false << 1
                                      << QStringList{};
        QTest::newRow("open: Disconnect") << true << Command::Toggle << false
                                          << QStringList{"closed NotConnected"} << true << 0 << QStringList{};
        QTest::newRow("open: Setup") << true << Command::Setup << false << QStringList{"closed"} << true << 1
                                     << QStringList{};
        QTest::newRow("open: Exit") << true << Command::Exit << false << QStringList{"closed"} << false << 1
                                    << QStringList{};
        QTest::newRow("open: device lost") << true << Command::Lost << false
                                           << QStringList{"closed NotConnected"} << true << 0
                                           << QStringList{kLostEntry};
    }

    void everyCommandFromEachState()
    {
        QFETCH(bool, startOpen);
        QFETCH(Command, command);
        Pty pty;
        ControlFixture f;
        f.usePort(pty.SlavePath());
        if (startOpen) {
            f.control.Toggle();
            QVERIFY(pty.Write("ab**"));
            QTRY_COMPARE(f.state().starCount, 2);
        } else {
            f.state().receiving = 1;
            f.state().lineLength = 2;
            f.state().starCount = 2;
        }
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
        QFETCH(bool, lineAndMarkersDropped);
        QCOMPARE(f.state().starCount, lineAndMarkersDropped ? 0 : 2);
        QCOMPARE(f.state().lineLength, lineAndMarkersDropped ? 0 : 2);
        QTEST(int(f.state().receiving), "receivingAfter");
        QTEST(f.log, "log");
    }

    void tickDecidesFromFlagThenPort_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("receiving");
        QTest::addColumn<LinkStatus>("status");
        QTest::newRow("open, data came") << true << 1 << LinkStatus::Receiving;
        QTest::newRow("open, quiet") << true << 0 << LinkStatus::Connected;
        QTest::newRow("closed, data came before the close") << false << 1 << LinkStatus::Receiving;
        QTest::newRow("closed, quiet") << false << 0 << LinkStatus::NotConnected;
    }

    void tickDecidesFromFlagThenPort()
    {
        QFETCH(bool, open);
        QFETCH(int, receiving);
        Pty pty;
        ControlFixture f;
        f.usePort(pty.SlavePath());
        if (open)
            f.control.Toggle();
        f.state().receiving = std::uint8_t(receiving);
        QTEST(f.control.Tick(), "status");
        QCOMPARE(f.state().receiving, 0);
        QCOMPARE(f.control.Tick(), open ? LinkStatus::Connected : LinkStatus::NotConnected);
    }

    void partialLineAndMarkerRunDoNotSurviveReopenOrSetup()
    {
        Connected c;
        QVERIFY(c.pty.Write("abc\r\npar**"));
        QTRY_COMPARE(c.f.state().starCount, 2);
        QCOMPARE(c.f.state().lineLength, 3);
        c.f.control.Toggle();
        c.f.control.Toggle();
        QCOMPARE(c.f.state().starCount, 0);
        QVERIFY(c.pty.Write("*tial\r\n~~"));
        QTRY_COMPARE(c.f.state().tildeCount, 2);
        QCOMPARE(c.f.viewLines(), (QStringList{"abc", "tial"}));

        c.f.control.PrepareForSetup();
        QCOMPARE(c.f.state().tildeCount, 0);
        c.f.control.Toggle();
        QVERIFY(c.pty.Write("~\r\n"));
        QTRY_COMPARE(c.f.viewLines().size(), 3);
        QCOMPARE(c.f.viewLines(), (QStringList{"abc", "tial", ""}));
        QCOMPARE(reportFiles(c.f), QStringList{});
    }

    void changingTheCommandModeDropsAPartialRunButNotTheLine()
    {
        Connected c;
        QVERIFY(c.pty.Write("ab**"));
        QTRY_COMPARE(c.f.state().starCount, 2);
        c.f.control.SetCommandMode(CommandMode::Lines);
        QCOMPARE(c.f.control.GetCommandMode(), CommandMode::Lines);
        QCOMPARE(c.f.state().starCount, 0);
        QCOMPARE(c.f.state().lineLength, 2);
        QVERIFY(c.pty.Write("*c\r\n"));
        QTRY_COMPARE(c.f.viewLines(), QStringList{"ab*c"}); // the star is text in this mode
    }

    void failedOpenThrowsAndCanBeRetried()
    {
        ControlFixture f;
        f.usePort(QStringLiteral("/dev/kx4-no-such-port"));
        f.state().starCount = 2;
        f.state().receiving = 1;
        f.run([&] { f.control.Toggle(); });
        QCOMPARE(f.log, QStringList{"EComPort: Unable to open com port (win error code: 2)"});
        QCOMPARE(f.state().starCount, 0);
        QCOMPARE(f.state().receiving, 0);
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
        QVERIFY(pty.Write("not seen\r\n"));
        QTest::qWait(100);
        QCOMPARE(f.viewLines(), QStringList{});
        QCOMPARE(f.control.Tick(), LinkStatus::NotConnected);

        f.port.failModemRead = f.port.refusePurge = false;
        f.control.Toggle();
        QVERIFY(f.port.Connected());
        QCOMPARE(f.changes, QStringList{"open Connected"});
    }

    void lostDeviceIsLoggedOnceAndPortCanBeOpenedAgain()
    {
        auto pty = std::make_unique<Pty>();
        ControlFixture f;
        f.usePort(pty->SlavePath());
        f.control.SetReconnect(false);
        f.control.Toggle();
        pty->CloseMaster();
        QTRY_COMPARE(f.log, QStringList{kLostEntry});
        QTest::qWait(300);
        QCOMPARE(f.log, QStringList{kLostEntry}); // no repeated entries
        QVERIFY(!f.control.Reconnecting());

        pty = std::make_unique<Pty>();
        f.usePort(pty->SlavePath());
        f.control.Toggle();
        QVERIFY(f.port.Connected());
        QVERIFY(pty->Write("back\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"back"});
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
        QCOMPARE(c.f.opener.calls.value(0), qMakePair(folder.absoluteFilePath(csv), QString()));
        QCOMPARE(c.f.viewLines(), (QStringList{"A", "B", "", "file: " + csv + " saved."}));

        QVERIFY(c.pty.Write("ab^^^"));
        const QString txt = QStringLiteral("Report05-03-2009_07-08-09.txt");
        QTRY_COMPARE(c.f.opener.calls.size(), 2);
        QCOMPARE(c.f.opener.calls[1], qMakePair(QStringLiteral("write.exe"), folder.absoluteFilePath(txt)));
        QVERIFY(reportFiles(c.f).contains(txt));
    }
};

QTEST_GUILESS_MAIN(ConnectionControlTest)
#include "connectioncontrol_test.moc"
