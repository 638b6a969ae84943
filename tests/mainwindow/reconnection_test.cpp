// Automatic reconnection of ConnectionControl over pseudo-terminals under a fixed link: the
// lost device is found again and received as after a Connect, failed attempts leave no trace,
// and the operator's commands end the waiting.

#include "controlfixture.h"
#include "linkeddevice.h"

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
        QTRY_COMPARE(f.state().starCount, 2);
        device.GoAway();
        QTRY_COMPARE(f.log, QStringList{kLostEntry});
        QCOMPARE(f.changes, (QStringList{"open Connected", "closed NotConnected"}));
        QVERIFY(f.control.Reconnecting());

        QTest::qWait(2 * ConnectionControl::kReconnectIntervalMs + 200); // attempts fail unseen
        QCOMPARE(f.log, QStringList{kLostEntry});
        QCOMPARE(f.changes.size(), 2);
        QCOMPARE(f.control.Tick(), LinkStatus::NotConnected);

        device.ComeBack();
        QTRY_VERIFY_WITH_TIMEOUT(f.port.Connected(), 5000);
        QVERIFY(!f.control.Reconnecting());
        QCOMPARE(f.changes.last(), QStringLiteral("open Connected"));
        QCOMPARE(f.state().starCount, 0);
        QVERIFY(device.Device().Write("*tial\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"tial"});
        QCOMPARE(f.log, QStringList{kLostEntry});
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
        l.device.ComeBack();
        QTest::qWait(ConnectionControl::kReconnectIntervalMs + 300);
        QVERIFY(!l.f.port.Connected());
    }

    void portThatOpensButFailsIsNotKeptWhileWaiting()
    {
        Lost l;
        l.f.port.failModemRead = true;
        l.device.ComeBack();
        QTest::qWait(ConnectionControl::kReconnectIntervalMs + 300);
        QVERIFY(!l.f.port.Connected());
        QVERIFY(l.f.control.Reconnecting());
        QCOMPARE(l.f.log, QStringList{});
        l.f.port.failModemRead = false;
        QTRY_VERIFY_WITH_TIMEOUT(l.f.port.Connected(), 5000);
    }
};

QTEST_GUILESS_MAIN(ReconnectionTest)
#include "reconnection_test.moc"
