// A lost device and automatic reconnection of ConnectionControl over pseudo-terminals under a
// fixed link: the loss is logged once, the device is found again and received as after a
// Connect, failed attempts leave no trace, and the operator's commands end the waiting. The
// fixture tries every 20 ms, so waits count attempts instead of sleeping.

#include "controlfixture.h"
#include "linkeddevice.h"
#include "tests/support/pty.h"

#include <QTest>

using kx4::ConnectionState;
using kx4::LinkStatus;
using kx4::TBaudRate;
using kx4::TComPortSettings;

namespace {

// A control open on a linked device that has just gone away: it is waiting to reconnect.
struct Lost {
    LinkedDevice device;
    ControlFixture f;
    Lost()
    {
        f.usePort(device.Path());
        f.control.Toggle();
        device.GoAway();
        QTRY_VERIFY(f.control.Reconnecting());
        f.changes.clear();
        f.log.clear();
    }
};

} // namespace

class ReconnectionTest : public QObject {
    Q_OBJECT
private slots:
    void lostDeviceIsFoundAgainUnderItsNameAndReceptionGoesOn()
    {
        LinkedDevice device;
        ControlFixture f;
        f.usePort(device.Path());
        f.control.Toggle();
        QVERIFY(device.Device().Write("par**"));
        device.GoAway();
        QTRY_COMPARE(f.log, QStringList{kLostEntry});
        QCOMPARE(f.changes, (QStringList{"open Connected", "closed NotConnected, waiting"}));
        QVERIFY(f.control.Reconnecting());

        QTRY_VERIFY(f.control.ReconnectAttempts() >= 3); // attempts fail unseen
        QCOMPARE(f.log, QStringList{kLostEntry});        // and the loss is not logged again
        // The device missing is told once, as the first attempt finds it.
        const QStringList lost{"open Connected", "closed NotConnected, waiting", "closed, waiting: 2"};
        QCOMPARE(f.changes, lost);
        QCOMPARE(f.control.TakeStatus(), LinkStatus::NotConnected);

        device.ComeBack();
        QTRY_VERIFY(f.port.Connected());
        QVERIFY(!f.control.Reconnecting());
        QCOMPARE(f.changes, lost + QStringList{"open Connected"});
        QVERIFY(device.Device().Write("*tial\r\n")); // the run cut by the loss does not complete
        QTRY_COMPARE(f.viewLines(), QStringList{"tial"});
        QCOMPARE(f.log, (QStringList{kLostEntry, kRestoredEntry}));
    }

    // Each state told carries what the status field shows of it: the port and its settings
    // while it is open or waited for, why the wait goes on, and the status line at once.
    void aLossTellsThePortItWaitsForAndWhy()
    {
        LinkedDevice device;
        ControlFixture f;
        TComPortSettings settings = f.port.Settings();
        settings.Port = device.Path();
        settings.BaudRate = TBaudRate::br4800;
        f.port.SetSettings(settings);
        f.control.Toggle();
        device.GoAway();
        QTRY_COMPARE_WITH_TIMEOUT(f.states.size(), std::size_t(3), 30000);

        ConnectionState open;
        open.open = true;
        open.port = settings;
        open.shownAtOnce = LinkStatus::Connected;
        ConnectionState lost;
        lost.waiting = true;
        lost.port = settings;
        lost.shownAtOnce = LinkStatus::NotConnected;
        ConnectionState missing = lost;
        missing.shownAtOnce.reset();
        missing.waitFailure = 2;
        QVERIFY(f.states[0] == open);
        QVERIFY(f.states[1] == lost);
        QVERIFY(f.states[2] == missing);

        device.ComeBack();
        QTRY_COMPARE_WITH_TIMEOUT(f.states.size(), std::size_t(4), 30000);
        QVERIFY(f.states[3] == open);
    }

    // The wait tells a failure only when it differs from the one before: the loss (5), then
    // the device missing (2) at every attempt but told once, then back but held by another
    // program (13). Nothing of it is logged; freed, the device is received again.
    void aWaitTellsAFailureOnlyWhenItChanges()
    {
        Lost l;
        QTRY_COMPARE_WITH_TIMEOUT(l.f.control.WaitFailure(), std::optional<int>(2), 30000);
        const auto told = [&l, from = l.f.changes.size()] { return l.f.changes.mid(from); };
        const int missing = l.f.control.ReconnectAttempts();
        QTRY_VERIFY_WITH_TIMEOUT(l.f.control.ReconnectAttempts() >= missing + 5, 30000);
        QCOMPARE(told(), QStringList{}); // missing again and again: nothing new
        {
            l.device.ComeBack();
            const HeldElsewhere holder(l.device.Device().SlavePath());
            const int attempts = l.f.control.ReconnectAttempts();
            QTRY_VERIFY_WITH_TIMEOUT(l.f.control.ReconnectAttempts() >= attempts + 5, 30000);
            QCOMPARE(told(), QStringList{"closed, waiting: 13"});
            QCOMPARE(l.f.control.WaitFailure(), std::optional<int>(13));
        }
        QTRY_VERIFY(l.f.port.Connected());
        QCOMPARE(told(), (QStringList{"closed, waiting: 13", "open Connected"}));
        QCOMPARE(l.f.control.WaitFailure(), std::nullopt);
        QCOMPARE(l.f.log, QStringList{kRestoredEntry});
        QVERIFY(l.device.Device().Write("back\r\n"));
        QTRY_VERIFY(l.f.viewLines().endsWith("back"));
    }

    void portThatCannotBeOpenedAtStartIsWaitedForWhileSwitchedOn_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("switched on") << true;
        QTest::newRow("switched off") << false;
    }

    void portThatCannotBeOpenedAtStartIsWaitedForWhileSwitchedOn()
    {
        QFETCH(bool, reconnect);
        LinkedDevice device;
        device.GoAway(); // not plugged in yet
        ControlFixture f;
        f.usePort(device.Path());
        f.control.SetReconnect(reconnect);
        f.run([&] { f.control.ConnectAtStart(); });
        QCOMPARE(f.log, QStringList{"EComPort: Unable to open com port (win error code: 2)"});
        QCOMPARE(f.control.Reconnecting(), reconnect);
        if (!reconnect)
            return;
        QTRY_VERIFY(f.control.ReconnectAttempts() >= 2);
        device.ComeBack();
        QTRY_VERIFY(f.port.Connected());
        QVERIFY(device.Device().Write("first\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"first"});
        QCOMPARE(f.log.size(), 1); // nothing was restored: it had never been open
        QCOMPARE(f.changes, (QStringList{"closed, waiting", "open Connected"})); // missing as at the start
    }

    // Switched off, a lost device stays closed and the operator opens the port again.
    void lostDeviceWithoutReconnectionIsOpenedByTheOperator()
    {
        auto pty = std::make_unique<Pty>();
        ControlFixture f;
        f.usePort(pty->SlavePath());
        f.control.SetReconnect(false);
        f.control.Toggle();
        pty->CloseMaster();
        QTRY_COMPARE(f.log, QStringList{kLostEntry});
        QVERIFY(!f.control.Reconnecting());

        pty = std::make_unique<Pty>();
        f.usePort(pty->SlavePath());
        f.control.Toggle();
        QVERIFY(f.port.Connected());
        QVERIFY(pty->Write("back\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"back"});
        QCOMPARE(f.log, QStringList{kLostEntry}); // no repeated entries meanwhile
        QCOMPARE(f.control.ReconnectAttempts(), 0);
    }

    void waitingEndsOnConnectSetupExitOrSwitchingOff_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("Connect") << "Connect"
                                 << QStringList{"EComPort: Unable to open com port (win error code: 2)"};
        QTest::newRow("Setup") << "Setup" << QStringList{};
        QTest::newRow("Exit") << "Exit" << QStringList{};
        QTest::newRow("switched off") << "switched off" << QStringList{};
    }

    void waitingEndsOnConnectSetupExitOrSwitchingOff()
    {
        QFETCH(QString, command);
        Lost l;
        if (command == "Connect")
            l.f.run([&] { l.f.control.Toggle(); });
        else if (command == "Setup")
            l.f.control.PrepareForSetup();
        else if (command == "Exit")
            l.f.control.CloseForExit();
        else
            l.f.control.SetReconnect(false);
        QVERIFY(!l.f.control.Reconnecting());
        QCOMPARE(l.f.changes.last(), QStringLiteral("closed")); // the waiting ended, told once
        QTEST(l.f.log, "log");
        const int attempts = l.f.control.ReconnectAttempts();
        l.device.ComeBack();
        QCoreApplication::processEvents();
        QCOMPARE(l.f.control.ReconnectAttempts(), attempts); // no timer left to try again
        QVERIFY(!l.f.port.Connected());
    }

    // A Connect that finds the device back during a wait ends the wait and opens: one change.
    void connectThatFindsTheDeviceDuringAWaitIsOneChange()
    {
        Lost l;
        const qsizetype before = l.f.changes.size();
        l.device.ComeBack();
        l.f.control.Toggle(); // before any attempt of the wait could find it
        QVERIFY(l.f.port.Connected());
        QCOMPARE(l.f.changes.mid(before), QStringList{"open Connected"});
        QCOMPARE(l.f.log, QStringList{}); // an ordinary Connect: nothing restored
    }

    void portThatOpensButFailsIsNotKeptWhileWaiting()
    {
        Lost l;
        l.f.port.failModemRead = true;
        l.device.ComeBack();
        const int attempts = l.f.control.ReconnectAttempts();
        QTRY_VERIFY(l.f.control.ReconnectAttempts() >= attempts + 3); // each opens and fails
        QVERIFY(!l.f.port.Connected());
        QVERIFY(l.f.control.Reconnecting());
        QCOMPARE(l.f.log, QStringList{});
        l.f.port.failModemRead = false;
        QTRY_VERIFY(l.f.port.Connected());
        QCOMPARE(l.f.log, QStringList{kRestoredEntry});
    }
};

QTEST_GUILESS_MAIN(ReconnectionTest)
#include "reconnection_test.moc"
