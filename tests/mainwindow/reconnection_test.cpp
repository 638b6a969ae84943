// A lost device and automatic reconnection of ConnectionControl over pseudo-terminals under a
// fixed link: the loss is logged once, the device is found again and received as after a
// Connect, failed attempts leave no trace, and the operator's commands end the waiting. The
// fixture tries every 20 ms, so waits count attempts instead of sleeping.

#include "controlfixture.h"
#include "linkeddevice.h"
#include "tests/support/pty.h"

#include <QTest>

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
        QCOMPARE(f.changes, (QStringList{"open Connected", "closed NotConnected"}));
        QVERIFY(f.control.Reconnecting());

        QTRY_VERIFY(f.control.ReconnectAttempts() >= 3); // attempts fail unseen
        QCOMPARE(f.log, QStringList{kLostEntry});        // and the loss is not logged again
        QCOMPARE(f.changes.size(), 2);
        QCOMPARE(f.control.TakeStatus(), LinkStatus::NotConnected);

        device.ComeBack();
        QTRY_VERIFY(f.port.Connected());
        QVERIFY(!f.control.Reconnecting());
        QCOMPARE(f.changes.last(), QStringLiteral("open Connected"));
        QVERIFY(device.Device().Write("*tial\r\n")); // the run cut by the loss does not complete
        QTRY_COMPARE(f.viewLines(), QStringList{"tial"});
        QCOMPARE(f.log, (QStringList{kLostEntry, kRestoredEntry}));
    }

    // The wait tells a failure only when it differs from the one before: the loss (5), then
    // the device missing (2) at every attempt but told once, then back but held by another
    // program (13). Nothing of it is logged; freed, the device is received again.
    void aWaitTellsAFailureOnlyWhenItChanges()
    {
        Lost l;
        QTRY_COMPARE_WITH_TIMEOUT(l.f.control.WaitFailure(), std::optional<int>(2), 30000);
        QList<int> told;
        l.f.control.OnWaitingChanged = [&] {
            if (const std::optional<int> failure = l.f.control.WaitFailure())
                told << *failure;
        };
        const int missing = l.f.control.ReconnectAttempts();
        QTRY_VERIFY_WITH_TIMEOUT(l.f.control.ReconnectAttempts() >= missing + 5, 30000);
        QCOMPARE(told, QList<int>{}); // missing again and again: nothing new
        {
            l.device.ComeBack();
            const HeldElsewhere holder(l.device.Device().SlavePath());
            const int attempts = l.f.control.ReconnectAttempts();
            QTRY_VERIFY_WITH_TIMEOUT(l.f.control.ReconnectAttempts() >= attempts + 5, 30000);
            QCOMPARE(told, QList<int>{13});
            QCOMPARE(l.f.control.WaitFailure(), std::optional<int>(13));
        }
        QTRY_VERIFY(l.f.port.Connected());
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
        QCOMPARE(f.changes, QStringList{"open Connected"});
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
        QTEST(l.f.log, "log");
        const int attempts = l.f.control.ReconnectAttempts();
        l.device.ComeBack();
        QCoreApplication::processEvents();
        QCOMPARE(l.f.control.ReconnectAttempts(), attempts); // no timer left to try again
        QVERIFY(!l.f.port.Connected());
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
