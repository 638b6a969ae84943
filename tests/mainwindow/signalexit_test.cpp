// A termination signal while the program is connected, alone or with a dialog open: the
// program ends as Exit does, from inside the dialog's loop too, and its message loop returns 0.

#include "formfixture.h"

#include "mainwindow/signalexit.h"
#include "tests/support/pty.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <functional>
#include <unistd.h>

using kx4::ExitOnTerminationSignals;
using kx4::TForm1;

namespace {

// The lock files Qt keeps for `device` (/dev/pts/3: LCK..pts_3), in any folder it may use.
QStringList lockFilesOf(const QString &device)
{
    QString name = QFileInfo(device).canonicalFilePath().mid(5).replace('/', '_').prepend("LCK..");
    QStringList found;
    for (const char *dir : {"/var/lock", "/run/lock", "/tmp"})
        if (QFileInfo::exists(QDir(dir).filePath(name)))
            found << QDir(dir).filePath(name);
    return found;
}

using Opener = std::function<void(TForm1 &)>;

} // namespace

Q_DECLARE_METATYPE(Opener)

class SignalExitTest : public QObject {
    Q_OBJECT
private slots:
    void endsAsExitDoesFromAnyLoop_data()
    {
        QTest::addColumn<Opener>("openDialog");
        QTest::addColumn<int>("signal");
        QTest::newRow("no dialog, SIGTERM") << Opener() << SIGTERM;
        QTest::newRow("About open, SIGTERM") << Opener([](TForm1 &f) { f.HelpAction().trigger(); }) << SIGTERM;
        QTest::newRow("settings open, SIGHUP") << Opener([](TForm1 &f) { f.SetupAction().trigger(); }) << SIGHUP;
    }

    void endsAsExitDoesFromAnyLoop()
    {
        QFETCH(Opener, openDialog);
        QFETCH(int, signal);
        Pty pty;
        FormFixture f;
        f.usePort(pty.SlavePath());
        f.form->show();
        f.form->ConnectAction().trigger();
        QVERIFY(f.form->Port().Connected());
        QVERIFY(!lockFilesOf(pty.SlavePath()).isEmpty());

        const auto termination = ExitOnTerminationSignals(*f.form);
        bool signalled = false;
        const auto send = [&signalled, signal] {
            signalled = true;
            ::kill(::getpid(), signal);
        };
        if (openDialog) {
            whenModal([send](QWidget *) { send(); });
            QTimer::singleShot(0, f.form.get(), [&] { openDialog(*f.form); });
        } else {
            QTimer::singleShot(0, f.form.get(), send);
        }
        // Should the signal not end the loops, this does, with another code.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(10000);
        const int code = QApplication::exec();

        QVERIFY(signalled);
        QCOMPARE(code, 0);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!f.form->isVisible());
        QVERIFY(!f.form->Port().Connected());
        QCOMPARE(lockFilesOf(pty.SlavePath()), QStringList());
    }
};

KX4_FORM_TEST_MAIN(SignalExitTest)
#include "signalexit_test.moc"
