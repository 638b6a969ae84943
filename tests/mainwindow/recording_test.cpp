// Recording from the window: File -> Record to File... with its key, the save dialog that offers
// the format, the status field that says where it records, a failure as one entry, a file whose
// name is not UTF-8, a second window refused the file the first records, and the record
// complete once the window has closed; over real pseudo-terminals.

#include "formfixture.h"

#include "mainwindow/recordfiledialog.h"
#include "tests/support/bytenames.h"
#include "tests/support/pty.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>

#include <thread>

using kx4::RecordFormat;
using kx4::RecordFormatFilter;
using kx4::TForm1;

namespace {

// A shown form connected to a fresh pseudo-terminal, its clock an hour east of UTC.
struct Connected {
    Pty pty;
    FormFixture f;
    Connected()
    {
        f.clock.Set(QDateTime(QDate(2026, 12, 17), QTime(14, 7, 9, 123), Qt::OffsetFromUTC, 3600));
        f.usePort(pty.SlavePath());
        f.form->show();
        f.form->ConnectAction().trigger();
    }
    QString path(const char *name) const { return f.dir.filePath(QString::fromLatin1(name)); }
    // What the status field says of the open port: its name under /dev and the line.
    QString portText() const { return pty.SlavePath().mid(5) + QStringLiteral(" \u00b7 9600 8N1"); }
};

// Types `path` into the dialog's name field and accepts, as the operator's Enter does. While the
// dialog's folder is still being read, its list's first selection may replace the name typed
// and the dialog then only enters the folder; so it is typed again until the dialog has closed
// (at most five seconds).
void acceptWith(QFileDialog *dialog, const QString &path, int attemptsLeft = 250)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name) {
        dialog->reject();
        QFAIL("the file dialog has no name field");
    }
    name->setText(path);
    static_cast<QDialog *>(dialog)->accept();
    if (dialog->isVisible() && attemptsLeft > 0)
        QTimer::singleShot(20, dialog, [dialog, path, attemptsLeft] { acceptWith(dialog, path, attemptsLeft - 1); });
}

// Answers the record dialog once it is open: `format` and `path`, or cancels when `path` is
// empty. The dialog is closed before anything is checked, so a failed check cannot leave it open.
void answerRecordDialog(RecordFormat format, const QString &path)
{
    whenModal([format, path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            QFAIL("the modal window is not a file dialog");
        }
        const QFileDialog::AcceptMode mode = dialog->acceptMode();
        const QStringList filters = dialog->nameFilters();
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectNameFilter(RecordFormatFilter(format));
            acceptWith(dialog, path);
        }
        QCOMPARE(mode, QFileDialog::AcceptSave);
        QCOMPARE(filters, (QStringList{"Raw: the bytes as received, for gps-sim --play (*)",
                                       "Stamped: each line behind its arrival time (*)"}));
    });
}

// The key as the operator presses it, with the view focused in the active window.
void pressCtrlR(TForm1 &form)
{
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.View().setFocus();
    QTest::keyClick(form.View().viewport(), Qt::Key_R, Qt::ControlModifier);
}

} // namespace

Q_DECLARE_METATYPE(RecordFormat)

class RecordingTest : public QObject {
    Q_OBJECT
private slots:
    void recordToFileIsACheckableItemWithItsKey()
    {
        FormFixture f;
        const QAction &item = f.form->RecordAction();
        QCOMPARE(f.form->menuBar()->actions().value(0)->menu()->actions().value(1), &item);
        QCOMPARE(item.text(), QStringLiteral("&Record to File..."));
        QVERIFY(item.isCheckable());
        QVERIFY(!item.isChecked());
        QCOMPARE(item.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        QCOMPARE(f.form->StatusField().text(), QString());
        QCOMPARE(f.status(), QStringLiteral("Status: Not connected and not receiving."));
        QCOMPARE(f.form->StatusLine().alignment(), Qt::AlignCenter);
    }

    void theKeyAsksForTheFileAndRecordsInTheFormatChosen_data()
    {
        QTest::addColumn<RecordFormat>("format");
        QTest::addColumn<QByteArray>("record");
        const QByteArray fed("$GPGGA,1\r\n\0~~~*^\r\nopen", 22);
        QTest::newRow("raw") << RecordFormat::Raw << fed;
        QTest::newRow("stamped") << RecordFormat::Stamped
                                 << "2026-12-17T14:07:09.123+01:00 $GPGGA,1\r\n"
                                        "2026-12-17T14:07:09.123+01:00 " + QByteArray("\0~~~*^\r\n", 8)
                                        + "2026-12-17T14:07:09.123+01:00 open";
    }

    void theKeyAsksForTheFileAndRecordsInTheFormatChosen()
    {
        QFETCH(RecordFormat, format);
        QFETCH(QByteArray, record);
        Connected c;
        const QString path = c.path("drive.log");
        answerRecordDialog(format, path);
        pressCtrlR(*c.f.form);
        QVERIFY(c.f.form->RecordAction().isChecked());
        QCOMPARE(c.f.form->StatusField().text(), QStringLiteral("\u25cf recording to drive.log"));
        QCOMPARE(c.f.form->StatusField().toolTip(),
                 "Port " + c.pty.SlavePath() + ", 9600 baud 8N1, no flow control\nRecording to " + path);
        QCOMPARE(c.f.form->StatusLine().alignment(), Qt::AlignCenter);

        QVERIFY(c.pty.Write(QByteArray("$GPGGA,1\r\n\0~~~*^\r\nopen", 22)));
        QTRY_COMPARE(contentOf(path), record);

        pressCtrlR(*c.f.form); // the second choice stops it, without a dialog
        QVERIFY(!c.f.form->RecordAction().isChecked());
        QVERIFY(!c.f.form->Recording().Recording());
        QCOMPARE(c.f.form->StatusField().text(), c.portText());
        QVERIFY(c.pty.Write("after the stop\r\n"));
        QTRY_COMPARE(c.f.viewLines().value(2), QStringLiteral("openafter the stop"));
        QCOMPARE(contentOf(path), record);
    }

    // A file the dialog shows with replacement characters, its name not UTF-8, is the file
    // recorded into: continued, and no file of the shown name made beside it.
    void aFileWhoseNameIsNotUtf8IsRecordedIntoWhenChosen()
    {
        Connected c;
        const QByteArray folder = QFile::encodeName(c.f.dir.path());
        const auto cleanUp = qScopeGuard([&folder] { RemoveAllIn(folder); });
        const QByteArray name = folder + "/drive\xff\xfe.log";
        QVERIFY(WriteBytes(name, "old\r\n"));
        QVERIFY(SetModifiedAt(name, c.f.clock.Now())); // written today, as the window's clock has it
        answerRecordDialog(RecordFormat::Raw, QFile::decodeName(name));
        c.f.form->RecordAction().trigger();
        QVERIFY(c.f.form->Recording().Recording());
        QVERIFY(c.pty.Write("$GPGGA,1\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(BytesOf(name), QByteArray("old\r\n$GPGGA,1\r\n"), 30000);
        c.f.form->RecordAction().trigger();
        QCOMPARE(NamesIn(folder), QList<QByteArray>{"drive\xff\xfe.log"});
    }

    // A second window recording the file the first one records is refused: one entry, the
    // notice in its status field, and the first one's file untouched.
    void aSecondWindowRecordingTheSameFileIsRefusedWithANotice()
    {
        Connected first;
        const QString path = first.path("drive.log");
        first.f.form->StartRecording(path, RecordFormat::Raw);
        QVERIFY(first.pty.Write("first\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("first\r\n"), 30000);

        Connected second;
        answerRecordDialog(RecordFormat::Stamped, path);
        pressCtrlR(*second.f.form);
        QTRY_COMPARE_WITH_TIMEOUT(second.f.viewLines(),
                     (QStringList{"17 Dec 26 @ 14:07:09", "EFCreateError",
                                  "Recording to " + path + " stopped: another recording writes into the file"}), 30000);
        QVERIFY(!second.f.form->RecordAction().isChecked());
        QVERIFY2(second.f.form->StatusField().text().startsWith("\u26a0 not recording"), // elided where narrow
                 qPrintable(second.f.form->StatusField().text()));
        QVERIFY(second.f.form->StatusField().toolTip().startsWith(
            "Not recording: another recording (another window or program) writes into " + path + "\n"));
        QVERIFY(second.pty.Write("second\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(second.f.viewLines().value(3), QStringLiteral("second"), 30000);

        QVERIFY(first.pty.Write("goes on\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("first\r\ngoes on\r\n"), 30000);
        first.f.form->RecordAction().trigger(); // stops it

        const QString other = second.path("other.log"); // a recording that starts ends the notice
        second.f.form->StartRecording(other, RecordFormat::Raw);
        QVERIFY(!second.f.form->StatusField().text().contains("not recording"));
        QVERIFY(!second.f.form->StatusField().toolTip().contains("Not recording"));
        QVERIFY(second.f.form->StatusField().toolTip().endsWith("Recording to " + other));
    }

    void cancellingTheDialogRecordsNothing()
    {
        Connected c;
        answerRecordDialog(RecordFormat::Raw, QString());
        c.f.form->RecordAction().trigger();
        QVERIFY(!c.f.form->RecordAction().isChecked());
        QVERIFY(!c.f.form->Recording().Recording());
        QCOMPARE(c.f.form->StatusField().text(), c.portText());
    }

    void aFailedRecordingIsOneEntryAndEndsTheRecording()
    {
        Connected c;
        const QString path = c.path("missing/drive.log");
        c.f.form->StartRecording(path, RecordFormat::Raw); // as --record does
        QTRY_COMPARE(c.f.viewLines(), (QStringList{"17 Dec 26 @ 14:07:09", "EFCreateError",
                                                   "Recording to " + path
                                                       + " stopped: the file cannot be created (No such file or directory)"}));
        QVERIFY(!c.f.form->RecordAction().isChecked());
        QCOMPARE(c.f.form->StatusField().text(), c.portText());
        QVERIFY(c.pty.Write("goes on\r\n"));
        QTRY_COMPARE(c.f.viewLines().value(3), QStringLiteral("goes on"));
        QCOMPARE(c.f.viewLines().size(), 4);
    }

    void theRecordIsCompleteOnceTheWindowHasClosed_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("close box") << false;
        QTest::newRow("Exit") << true;
    }

    void theRecordIsCompleteOnceTheWindowHasClosed()
    {
        QFETCH(bool, byExit);
        Connected c;
        const QString path = c.path("drive.log");
        c.f.form->StartRecording(path, RecordFormat::Raw);
        QByteArray fed;
        for (int i = 0; fed.size() < 1'000'000; ++i)
            fed += "$GPGGA," + QByteArray::number(i) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M\r\n";
        fed += "last\r\n";
        std::thread device([&] { c.pty.Write(fed); }); // while this thread runs the event loop
        QTRY_COMPARE(c.f.viewLines().value(c.f.viewLines().size() - 1), QStringLiteral("last")); // all read
        device.join();
        if (byExit)
            c.f.form->ExitAction().trigger();
        else
            c.f.form->close();
        QVERIFY(!c.f.form->isVisible());
        QVERIFY(contentOf(path) == fed);
    }
};

KX4_FORM_TEST_MAIN(RecordingTest)
#include "recording_test.moc"
