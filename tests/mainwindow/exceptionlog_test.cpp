// Failures written into the view as three-line entries instead of dialogs, and the About box.

#include "formfixture.h"

#include "platform/application.h"
#include "platform/exceptionhook.h"
#include "tests/support/pty.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

using kx4::EAbort;
using kx4::EComPort;
using kx4::EOutOfResources;
using kx4::Guarded;
using kx4::TApplication;
using kx4::kTextViewCapacity;

namespace {

// The stamp each entry in these tests carries; the report file names below carry the same instant.
const QString kStamp = QStringLiteral("05 Mar 09 @ 07:08:09");

// An object whose event handling fails, to show what the application object does with that.
class FailingReceiver : public QObject {
public:
    // Only QEvent::User throws; every other event goes on to QObject as usual.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw EOutOfResources("Not enough timers available");
        return QObject::event(e);
    }
};

} // namespace

class ExceptionLogTest : public QObject {
    Q_OBJECT
private slots:
    // A Guarded timer slot stops its timer before throwing, so exactly one entry appears; then an
    // event handler throws during delivery. Each failure becomes three view lines instead of a
    // dialog, and QTRY_COMPARE waits because both run from the event loop.
    void failuresOfTicksAndEventsAreLoggedAsEntries()
    {
        FormFixture f;
        QTimer tick;
        connect(&tick, &QTimer::timeout, &tick, Guarded([&tick] {
            tick.stop();
            throw EComPort("PurgeComm function failed", 5);
        }));
        tick.start(10);
        QTRY_COMPARE(f.viewLines().size(), 3);

        FailingReceiver receiver;
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QTRY_COMPARE(f.viewLines().size(), 6);
        QCOMPARE(f.viewLines(), (QStringList{kStamp, "EComPort", "PurgeComm function failed (win error code: 5)",
                                             kStamp, "EOutOfResources", "Not enough timers available"}));
    }

    // An EAbort passing through Guarded writes nothing, so the view stays empty.
    void silentAbortLeavesNoTrace()
    {
        FormFixture f;
        Guarded([] { throw EAbort("aborted"); })();
        QCOMPARE(f.viewLines(), QStringList{});
    }

    // The reports folder cannot be created, so the report "***" asks for fails with EFCreateError;
    // its entry sits between "A" and "next", the port stays connected and nothing was asked of the
    // opener.
    void failedSaveInTheReceiveHandlerIsLoggedAndReceptionGoesOn()
    {
        Pty pty;
        FormFixture f(kTextViewCapacity, QStringLiteral("/nonexistent/kx4-reports"));
        f.usePort(pty.SlavePath());
        f.form->ConnectAction().trigger();
        QVERIFY(pty.Write("A\r\n***\r\n"));
        QTRY_COMPARE(f.viewLines().size(), 4);
        QVERIFY(pty.Write("next\r\n"));
        QTRY_COMPARE(f.viewLines(), (QStringList{"A", kStamp, "EFCreateError",
                                                 "Cannot create file Report05-03-2009_07-08-09.csv", "next"}));
        QVERIFY(f.form->Port().Connected());
        QVERIFY(f.opener.requests.empty());
    }

    // Only two of the three lines fit; the refused one gives one EOutOfResources entry, which
    // still goes in, and the lines refused after it add none, so the view keeps five lines.
    void fullViewIsReportedOnceAndTheProgramGoesOn()
    {
        Pty pty;
        FormFixture f(40); // two lines of 12 bytes and 6 of index each, not three
        f.usePort(pty.SlavePath());
        f.form->ConnectAction().trigger();
        QVERIFY(pty.Write("0123456789\r\n0123456789\r\n0123456789\r\n"));
        QTRY_COMPARE(f.viewLines().size(), 2 + 3);
        // A report shows the view once the refused lines after it were met.
        QVERIFY(pty.Write("more\r\nand more\r\n***\r\n"));
        const QString report = QDir(f.dir.path()).filePath(QStringLiteral("Report05-03-2009_07-08-09.csv"));
        QTRY_VERIFY(QFileInfo::exists(report));
        QFile saved(report);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved report holds the view as it is, entry included, and no refused line.
        QCOMPARE(saved.readAll(), QByteArray("0123456789\r\n0123456789\r\n05 Mar 09 @ 07:08:09\r\n"
                                             "EOutOfResources\r\nRichEdit line insertion error\r\n"));
        QCOMPARE(f.viewLines().size(), 5);
        QVERIFY(f.form->Port().Connected());
    }

    // The whenModal callback runs while the About box is open: the line written then reaching the
    // view shows reception goes on under the modal box, and Escape closes it through its only
    // button, OK, which is also its escape button.
    void aboutBoxIsModalWhileDataKeepsArriving()
    {
        Pty pty;
        FormFixture f;
        f.usePort(pty.SlavePath());
        f.form->ConnectAction().trigger();
        QStringList seen;
        bool arrivedWhileOpen = false;
        whenModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            seen << box->windowTitle() << box->text();
            QCOMPARE(box->icon(), QMessageBox::Information);
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->buttons()[0]->text(), QStringLiteral("OK"));
            QCOMPARE(box->escapeButton(), box->buttons()[0]);
            QVERIFY(pty.Write("during about\r\n"));
            QTRY_COMPARE(f.viewLines(), QStringList{"during about"});
            arrivedWhileOpen = true;
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // This returns only after the box was closed, so arrivedWhileOpen is set by then.
        f.form->HelpAction().trigger();
        QVERIFY(arrivedWhileOpen);
        QCOMPARE(seen, (QStringList{"Information", literal::kAboutText}));
    }

    // The rows pin which last characters get a full stop: a letter or a digit does, while '.', '!'
    // and ')' do not, and an empty message stays empty.
    void errorBoxTextGetsAFullStopByCharacterCode_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Not enough timers available" << "Not enough timers available.";
        QTest::newRow("digit") << "code 5" << "code 5.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Stop!" << "Stop!";
        QTest::newRow("parenthesis") << "failed (win error code: 2)" << "failed (win error code: 2)";
        QTest::newRow("empty") << "" << "";
    }

    void errorBoxTextGetsAFullStopByCharacterCode()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TApplication::ErrorBoxText(message), shown);
    }
};

KX4_FORM_TEST_MAIN(ExceptionLogTest)
#include "exceptionlog_test.moc"
