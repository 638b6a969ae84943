// The connection as the window shows it: captions and status line after each menu command,
// the settings dialog, Exit and the close box, failures in the view; over real pseudo-terminals.

#include "formfixture.h"

#include "linkeddevice.h"
#include "tests/support/pty.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTest>

using kx4::TBaudRate;
using kx4::TComPortSettings;
using kx4::TForm1;

namespace {

// The three view lines a failed open adds: a time stamp, the exception class name and its message;
// the time stamp is the same in every test here.
const QStringList kOpenFailure{"05 Mar 09 @ 07:08:09", "EComPort",
                               "Unable to open com port (win error code: 2)"};

// A form connected to a fresh pseudo-terminal.
struct Connected {
    Pty pty;
    FormFixture f;
    // Sets the port name before triggering Connect, because the open uses whichever settings are
    // current at that moment.
    Connected()
    {
        f.usePort(pty.SlavePath());
        f.form->ConnectAction().trigger();
    }
};

} // namespace

class ConnectionTest : public QObject {
    Q_OBJECT
private slots:
    void connectAndDisconnectTakeEffectAtOnce()
    {
        Connected c;
        QVERIFY(c.f.form->Port().Connected());
        QCOMPARE(c.f.caption(), literal::kCaptionDisconnect);
        QCOMPARE(c.f.status(), literal::kStatusConnected);

        QVERIFY(c.pty.Write("abc\r\n"));
        QTRY_COMPARE(c.f.viewLines(), QStringList{"abc"});

        c.f.form->ConnectAction().trigger();
        QVERIFY(!c.f.form->Port().Connected());
        QCOMPARE(c.f.caption(), literal::kCaptionConnect);
        QCOMPARE(c.f.status(), literal::kStatusNotConnected);
        // Runs one status tick directly instead of waiting for the timer.
        c.f.form->Timer1Timer(nullptr);
        QCOMPARE(c.f.status(), literal::kStatusNotConnected); // the receiving flag went with the close
        QCOMPARE(c.f.viewLines(), QStringList{"abc"});
    }

    void statusLineFollowsPortAndDataPerTick()
    {
        Connected c;
        TForm1 &form = *c.f.form;
        // The first tick after connecting, with nothing read yet, reports connected rather than
        // receiving.
        form.Timer1Timer(nullptr);
        QCOMPARE(c.f.status(), literal::kStatusConnected);
        QVERIFY(c.pty.Write("x\r\n"));
        QTRY_COMPARE(c.f.viewLines(), QStringList{"x"});
        form.Timer1Timer(nullptr);
        QCOMPARE(c.f.status(), literal::kStatusReceiving);
        c.f.steadyMs += 1000; // a second later, no read since
        form.Timer1Timer(nullptr);
        QCOMPARE(c.f.status(), literal::kStatusConnected);
        form.ConnectAction().trigger();
        form.Timer1Timer(nullptr);
        QCOMPARE(c.f.status(), literal::kStatusNotConnected);
    }

    void failedConnectIsLoggedAndCanBeRetried()
    {
        FormFixture f;
        f.usePort(QStringLiteral("/dev/kx4-no-such-port"));
        f.form->ConnectAction().trigger();
        // The failure goes only to the view; the caption and status stay in the closed state.
        QCOMPARE(f.viewLines(), kOpenFailure);
        QCOMPARE(f.caption(), literal::kCaptionConnect);
        QCOMPARE(f.status(), literal::kStatusNotConnected);
        f.form->ConnectAction().trigger();
        // A retry appends a second copy of the entry, six lines in all, rather than replacing the
        // first.
        QCOMPARE(f.viewLines(), kOpenFailure + kOpenFailure);
    }

    void setupWhileReceivingClosesPortAndLeavesStatusToTheTimer()
    {
        Connected c;
        QVERIFY(c.pty.Write("x\r\n"));
        QTRY_COMPARE(c.f.viewLines(), QStringList{"x"});
        c.f.form->Timer1Timer(nullptr);
        QCOMPARE(c.f.status(), literal::kStatusReceiving);
        // The short interval lets the status timer tick while the dialog's modal loop runs, so the
        // QTRY inside the callback can see receiving give way to not connected.
        c.f.form->StatusTimer().setInterval(50);

        const TComPortSettings before = c.f.form->Port().Settings();
        QStringList seenInDialog;
        // The callback runs once the dialog is open; by then the caption already reads Connect,
        // because the port closed before the dialog appeared, while the status still shows the
        // data that came before.
        whenModal([&](QWidget *dialog) {
            seenInDialog << c.f.caption() << c.f.status();
            QTRY_COMPARE(c.f.status(), literal::kStatusNotConnected); // ticks go on under the dialog
            static_cast<QDialog *>(dialog)->reject();
        });
        c.f.form->SetupAction().trigger();
        QCOMPARE(seenInDialog, (QStringList{literal::kCaptionConnect, literal::kStatusReceiving}));
        QVERIFY(!c.f.form->Port().Connected());
        // Rejecting the dialog leaves the port settings unchanged.
        QCOMPARE(c.f.form->Port().Settings(), before);
    }

    void setupOkAppliesTheNewBaudRateAtTheNextConnect()
    {
        Pty pty;
        FormFixture f;
        f.usePort(pty.SlavePath());
        // Finds the dialog's controls by their object names; OK stores the chosen rate but keeps
        // the port name.
        whenModal([](QWidget *dialog) {
            auto *baud = dialog->findChild<QComboBox *>(QStringLiteral("baudCombo"));
            baud->setCurrentText(QStringLiteral("19200"));
            dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        });
        f.form->SetupAction().trigger();
        QCOMPARE(f.form->Port().Settings().BaudRate, TBaudRate::br19200);
        QCOMPARE(f.form->Port().Settings().Port, pty.SlavePath());
        // The new rate takes effect only at this Connect; the line that arrives afterwards shows
        // the port opened with it.
        f.form->ConnectAction().trigger();
        QVERIFY(f.form->Port().Connected());
        QVERIFY(pty.Write("fast\r\n"));
        QTRY_COMPARE(f.viewLines(), QStringList{"fast"});
    }

    void setupWithoutPortListIsLoggedAndShowsNoDialog()
    {
        FormFixture f;
        // Makes the port listing fail, so Setup logs an error instead of opening its dialog.
        f.ports->fail = true;
        bool dialogShown = false;
        QTimer *poll = whenModal([&](QWidget *dialog) {
            dialogShown = true;
            static_cast<QDialog *>(dialog)->reject();
        });
        f.form->SetupAction().trigger(); // a dialog would have run its loop in here
        QVERIFY(!dialogShown);
        // whenModal returns its polling timer; since no dialog is expected, the test deletes it
        // here.
        delete poll;
        QCOMPARE(f.viewLines(), (QStringList{"05 Mar 09 @ 07:08:09", "EComPort",
                                             "Registry error (win error code: 5)"}));
    }

    void exitAndCloseBoxClosePortAndWindow_data()
    {
        QTest::addColumn<bool>("viaMenu");
        QTest::newRow("Exit") << true;
        QTest::newRow("close box") << false;
    }

    void exitAndCloseBoxClosePortAndWindow()
    {
        QFETCH(bool, viaMenu);
        Connected c;
        // The window is shown first, so the later check that it is no longer visible means
        // something.
        c.f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(c.f.form.get()));
        if (viaMenu)
            c.f.form->ExitAction().trigger();
        else
            c.f.form->close();
        QVERIFY(!c.f.form->Port().Connected());
        QVERIFY(!c.f.form->isVisible());
        // Closing this way logs nothing in the view.
        QCOMPARE(c.f.viewLines(), QStringList{});
    }

    // While it waits for the device the window shows the closed state; once the device is back
    // under the same name it shows what a Connect shows. Unchecked, the port stays closed.
    void lostDeviceComesBackByItselfWhileTheItemIsChecked_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }

    void lostDeviceComesBackByItselfWhileTheItemIsChecked()
    {
        QFETCH(bool, checked);
        LinkedDevice device;
        FormFixture f;
        f.usePort(device.Path());
        // The Reconnect item starts checked; triggering it unchecks it for the unchecked row.
        if (!checked)
            f.form->ReconnectAction().trigger();
        QCOMPARE(f.form->ReconnectAction().isChecked(), checked);
        f.form->ConnectAction().trigger();
        device.GoAway();
        // The loss appears as one three-line entry.
        QTRY_COMPARE(f.viewLines().size(), 3);
        QCOMPARE(f.caption(), literal::kCaptionConnect);
        QCOMPARE(f.status(), literal::kStatusNotConnected);

        device.ComeBack();
        if (checked) {
            QTRY_COMPARE_WITH_TIMEOUT(f.caption(), literal::kCaptionDisconnect, 20000); // a bound for a loaded machine
            QCOMPARE(f.status(), literal::kStatusConnected);
            QVERIFY(device.Device().Write("back\r\n"));
            QTRY_COMPARE(f.viewLines().last(), QStringLiteral("back"));
        } else {
            // Lets any queued work run before checking that no reconnect attempt is pending.
            QCoreApplication::processEvents();
            QVERIFY(!f.form->Connection().Reconnecting()); // no attempt will come
            QVERIFY(!f.form->Port().Connected());
            QCOMPARE(f.caption(), literal::kCaptionConnect);
        }
        // The loss, logged once, and the restored port marked where reception goes on.
        QCOMPARE(f.viewLines().size(), checked ? 7 : 3);
        // With the item checked, the seven lines are the loss entry, the restored entry and
        // "back".
        if (checked)
            QCOMPARE(f.viewLines().mid(3, 3), (QStringList{"05 Mar 09 @ 07:08:09", "TComPort",
                                                           "Connection to the port was restored"}));
    }

    void lostDeviceIsLoggedAndShowsTheClosedState()
    {
        // The pseudo-terminal is held in a pointer so it can be replaced by a new one with a
        // different slave path.
        auto pty = std::make_unique<Pty>();
        FormFixture f;
        f.usePort(pty->SlavePath());
        f.form->ConnectAction().trigger();
        pty->CloseMaster();
        QTRY_COMPARE(f.viewLines().size(), 3);
        QCOMPARE(f.viewLines()[1], QStringLiteral("EComPort"));
        // The error code varies, so only the prefix of the message is compared.
        QVERIFY(f.viewLines()[2].startsWith(QStringLiteral("Connection to the port was lost (win error code: ")));
        QCOMPARE(f.caption(), literal::kCaptionConnect);
        QCOMPARE(f.status(), literal::kStatusNotConnected);

        pty = std::make_unique<Pty>();
        // The new pseudo-terminal has a different path, so the port name is set again before
        // reconnecting.
        f.usePort(pty->SlavePath());
        f.form->ConnectAction().trigger();
        QVERIFY(f.form->Port().Connected());
        QVERIFY(pty->Write("back\r\n"));
        QTRY_COMPARE(f.viewLines().last(), QStringLiteral("back"));
    }
};

KX4_FORM_TEST_MAIN(ConnectionTest)
#include "connection_test.moc"
