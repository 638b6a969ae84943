// The operator's everyday tools in the window, by real keys and mouse clicks: Edit -> Clear View,
// File -> Save View As... with its dialog, every menu key, and the status field as the port,
// the wait for the device and the notices change it; over real pseudo-terminals.

#include "formfixture.h"

#include "tests/support/bytenames.h"
#include "linkeddevice.h"
#include "tests/support/pty.h"

#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using kx4::CommandMode;
using kx4::OpenFailure;
using kx4::TForm1;
using kx4::TextView;

namespace {

} // namespace

// What the test does with the question whether to replace a file.
enum class Replace { NotAsked, Yes, No };
Q_DECLARE_METATYPE(Replace)

namespace {

// A shown, active window connected to a fresh pseudo-terminal, its view focused.
struct Connected {
    Pty pty;
    FormFixture f;
    explicit Connected(int width = 0)
    {
        f.usePort(pty.SlavePath());
        if (width > 0)
            f.form->resize(width, f.form->height());
        f.form->show();
        f.form->activateWindow();
        if (!QTest::qWaitForWindowActive(f.form.get()))
            qFatal("the window never became active");
        f.form->View().setFocus();
        f.form->ConnectAction().trigger();
    }
    QString field() const { return f.form->StatusField().text(); }
};

// Every drawing of a status field, with the text drawn: each drawing sets the tool tip anew,
// whether or not the text changed.
class FieldDrawings final : public QObject {
public:
    explicit FieldDrawings(QLabel &field) : m_field(field) { m_field.installEventFilter(this); }
    ~FieldDrawings() override { m_field.removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(FieldDrawings)

    QStringList texts;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTipChange)
            texts << m_field.text();
        return false;
    }

private:
    QLabel &m_field;
};

void press(TForm1 &form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(form.View().viewport(), key, modifiers);
}

// Opens the menu `title` of the menu bar by a click and clicks its item `item`.
void clickMenu(TForm1 &form, const QString &title, const QString &item)
{
    QMenuBar &bar = *form.menuBar();
    for (QAction *top : bar.actions()) {
        if (top->text().remove('&') != title)
            continue;
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(top).center());
        QMenu *menu = top->menu();
        QTRY_VERIFY(menu->isVisible());
        for (QAction *action : menu->actions())
            if (action->text().remove('&') == item) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        QFAIL(qPrintable("no item " + item));
    }
    QFAIL(qPrintable("no menu " + title));
}

struct DialogSeen {
    QString folder;
    QString name;
    bool replaceAsked = false;
};

// Types `name` over the dialog's name field and presses Enter. While the dialog's folder is
// still being read, its first listing may replace the name typed and Enter then only enters the
// folder; so, unless the dialog is meant to stay, it is typed again until it closes (5 s at most).
void typeAndEnter(QFileDialog *dialog, QLineEdit *edit, const QString &name, bool closes, int attemptsLeft = 250)
{
    edit->selectAll();
    const bool typable = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x7f; });
    if (typable)
        QTest::keyClicks(edit, name);
    else
        edit->insert(name); // as pasted: keys type ASCII only
    QTest::keyClick(edit, Qt::Key_Return);
    if (closes && dialog->isVisible() && attemptsLeft > 0)
        QTimer::singleShot(20, dialog, [=] { typeAndEnter(dialog, edit, name, closes, attemptsLeft - 1); });
}

// Answers the save dialog once it opens: types `name` over the name offered and presses Enter,
// then answers the question to replace a file if it comes; a "No" leaves the dialog open, which
// is then cancelled. Empty `name`: cancels.
std::shared_ptr<DialogSeen> answerSaveDialog(const QString &name, Replace replace = Replace::NotAsked)
{
    auto seen = std::make_shared<DialogSeen>();
    whenModal([seen, name, replace](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        seen->folder = dialog->directory().absolutePath();
        seen->name = edit ? edit->text() : QString();
        if (name.isEmpty() || !edit) {
            dialog->reject();
            return;
        }
        if (replace != Replace::NotAsked) {
            whenModal([seen, replace, dialog](QWidget *question) {
                auto *box = qobject_cast<QMessageBox *>(question);
                seen->replaceAsked = box != nullptr;
                if (!box) {
                    question->close();
                    return;
                }
                QAbstractButton *answer = box->button(replace == Replace::Yes ? QMessageBox::Yes : QMessageBox::No);
                QTest::mouseClick(answer, Qt::LeftButton);
                if (replace == Replace::No)
                    QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            });
        }
        typeAndEnter(dialog, edit, name, replace != Replace::No);
    });
    return seen;
}

// The view's bytes once "A" and "B" arrived.
const QByteArray kTwoLines("A\r\nB\r\n");

} // namespace

class OperatorToolsTest : public QObject {
    Q_OBJECT
private slots:
    // Both ways empty the view; a line half received goes on and arrives whole.
    void clearEmptiesTheViewAndKeepsTheLineUnderWay_data()
    {
        QTest::addColumn<std::function<void(TForm1 &)>>("clear");
        QTest::newRow("Ctrl+L") << std::function([](TForm1 &form) { press(form, Qt::Key_L, Qt::ControlModifier); });
        QTest::newRow("Edit menu") << std::function([](TForm1 &form) { clickMenu(form, "Edit", "Clear View"); });
    }

    void clearEmptiesTheViewAndKeepsTheLineUnderWay()
    {
        QFETCH(std::function<void(TForm1 &)>, clear);
        Connected c;
        QVERIFY(c.pty.Write("A\r\nB\r\npar"));
        QTRY_COMPARE(c.f.viewBytes(), kTwoLines);
        clear(*c.f.form);
        QTRY_COMPARE(c.f.viewBytes(), QByteArray());
        QVERIFY(c.pty.Write("tial\r\n"));
        QTRY_COMPARE(c.f.viewLines(), QStringList{"partial"});
        QVERIFY(c.f.opener.requests.empty());
    }

    // Edit -> Undo Clear View and Ctrl+Z bring back what the operator's last clear emptied,
    // ahead of the lines received since; a device's clear is not undone and ends the undo,
    // as the operator's next clear does.
    void undoClearBringsBackTheClearedLinesAheadOfTheNewOnes_data()
    {
        QTest::addColumn<std::function<void(Connected &)>>("act");
        QTest::addColumn<QByteArray>("view");
        const auto ctrlZ = [](Connected &c) { press(*c.f.form, Qt::Key_Z, Qt::ControlModifier); };
        QTest::newRow("Ctrl+Z") << std::function(ctrlZ) << QByteArray("A\r\nB\r\nC\r\n");
        QTest::newRow("the menu") << std::function([](Connected &c) { clickMenu(*c.f.form, "Edit", "Undo Clear View"); })
                                  << QByteArray("A\r\nB\r\nC\r\n");
        QTest::newRow("twice") << std::function([ctrlZ](Connected &c) {
            ctrlZ(c);
            ctrlZ(c);
        }) << QByteArray("A\r\nB\r\nC\r\n");
        QTest::newRow("after the next clear") << std::function([ctrlZ](Connected &c) {
            press(*c.f.form, Qt::Key_L, Qt::ControlModifier);
            QVERIFY(c.pty.Write("D\r\n"));
            QTRY_COMPARE(c.f.viewBytes(), QByteArray("D\r\n"));
            ctrlZ(c);
        }) << QByteArray("C\r\nD\r\n");
        QTest::newRow("after the device's clear") << std::function([ctrlZ](Connected &c) {
            QVERIFY(c.pty.Write("~~~\nD\r\n"));
            QTRY_COMPARE(c.f.viewBytes(), QByteArray("D\r\n"));
            ctrlZ(c);
        }) << QByteArray("D\r\n");
    }

    void undoClearBringsBackTheClearedLinesAheadOfTheNewOnes()
    {
        QFETCH(std::function<void(Connected &)>, act);
        QFETCH(QByteArray, view);
        Connected c;
        QVERIFY(!c.f.form->UndoClearAction().isEnabled());
        QVERIFY(c.pty.Write("A\r\nB\r\n"));
        QTRY_COMPARE(c.f.viewBytes(), kTwoLines);
        press(*c.f.form, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(c.f.viewBytes(), QByteArray());
        QVERIFY(c.f.form->UndoClearAction().isEnabled());
        QVERIFY(c.pty.Write("C\r\n"));
        QTRY_COMPARE(c.f.viewBytes(), QByteArray("C\r\n"));
        act(c);
        QTRY_COMPARE(c.f.viewBytes(), view);
        QTRY_VERIFY(!c.f.form->UndoClearAction().isEnabled());
        QVERIFY(c.pty.Write("E\r\n")); // reception goes on after them
        QTRY_COMPARE(c.f.viewBytes(), view + "E\r\n");
    }

    // The Edit menu holds the editing commands before Find, with the desktop's keys shown.
    void editMenuHoldsTheEditingCommandsWithTheDesktopsKeys()
    {
        FormFixture f;
        QMenu *edit = nullptr;
        for (QAction *top : f.form->menuBar()->actions())
            if (top->text().remove('&') == "Edit")
                edit = top->menu();
        QVERIFY(edit);
        QStringList items;
        for (QAction *action : edit->actions())
            items << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text().remove('&') + " " + action->shortcut().toString());
        QCOMPARE(items, (QStringList{"Undo Clear View Ctrl+Z", "-", "Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V",
                                     "Select All Ctrl+A", "-", "Find... Ctrl+F", "Find Next F3", "Find Previous Shift+F3",
                                     "-", "Clear View Ctrl+L"}));
        QCOMPARE(f.form->CopyAction().shortcuts().value(0), QKeySequence(QKeySequence::Copy));
        QCOMPARE(f.form->UndoClearAction().shortcuts().value(0), QKeySequence(QKeySequence::Undo));
    }

    // Clicked in the menu, the commands edit the view as its keys do; they are offered only
    // when they can act: nothing to cut or copy without a selection, nothing to select in an
    // empty view, nothing to paste from an empty clipboard.
    void editMenuCommandsActOnTheView()
    {
        Connected c;
        QGuiApplication::clipboard()->clear();
        // As the opened menu shows it: "offered", "not offered", or "no menu" when it never opened.
        const auto offered = [&](const QString &item) {
            QMenuBar &bar = *c.f.form->menuBar();
            QAction *top = bar.actions().value(1);
            QMenu *menu = top->menu();
            QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(top).center());
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 30000))
                return QStringLiteral("no menu");
            QString state = QStringLiteral("no item");
            for (QAction *action : menu->actions())
                if (action->text().remove('&') == item)
                    state = action->isEnabled() ? QStringLiteral("offered") : QStringLiteral("not offered");
            QTest::keyClick(menu, Qt::Key_Escape);
            if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }, 30000))
                return QStringLiteral("menu stays");
            return state;
        };
        QCOMPARE(offered("Select All"), "not offered");
        QCOMPARE(offered("Paste"), "not offered");
        QVERIFY(c.pty.Write("A\r\nB\r\n"));
        QTRY_COMPARE(c.f.viewBytes(), kTwoLines);
        QCOMPARE(offered("Copy"), "not offered");
        QCOMPARE(offered("Cut"), "not offered");
        QCOMPARE(offered("Select All"), "offered");

        clickMenu(*c.f.form, "Edit", "Select All");
        QTRY_COMPARE(c.f.form->View().SelectedBytes(), std::string("A\r\nB\r\n"));
        QCOMPARE(offered("Copy"), "offered");
        clickMenu(*c.f.form, "Edit", "Copy");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A\nB\n"));
        QCOMPARE(c.f.viewBytes(), kTwoLines);
        c.f.form->View().SetSelection(0, 1);
        clickMenu(*c.f.form, "Edit", "Cut");
        QTRY_COMPARE(c.f.viewBytes(), QByteArray("\r\nB\r\n"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("A"));
        QCOMPARE(offered("Paste"), "offered");
        clickMenu(*c.f.form, "Edit", "Paste");
        QTRY_COMPARE(c.f.viewBytes(), kTwoLines);
    }

    // Ctrl+S asks in the report folder with the name a CSV report would get now; the file has
    // the report's bytes, the view confirms it, and nothing is opened.
    void saveWritesTheReportWhereTheOperatorSays()
    {
        Connected c;
        QVERIFY(c.pty.Write("A\r\nB\r\n"));
        QTRY_COMPARE(c.f.viewBytes(), kTwoLines);
        const auto seen = answerSaveDialog(QStringLiteral("mine.csv"));
        press(*c.f.form, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(contentOf(c.f.dir.filePath("mine.csv")), kTwoLines);
        QCOMPARE(seen->folder, QDir(c.f.dir.path()).absolutePath());
        QCOMPARE(seen->name, QStringLiteral("Report05-03-2009_07-08-09.csv"));
        QCOMPARE(c.f.viewLines(), (QStringList{"A", "B", "", "file: mine.csv saved."}));
        QVERIFY(c.f.opener.requests.empty());
        QCOMPARE(QDir(c.f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mine.csv"});
    }

    void saveFromTheFileMenuAndCancelled()
    {
        Connected c;
        QVERIFY(c.pty.Write("A\r\nB\r\n"));
        QTRY_COMPARE(c.f.viewBytes(), kTwoLines);
        const auto seen = answerSaveDialog(QString());
        clickMenu(*c.f.form, "File", "Save View As...");
        QTRY_COMPARE(seen->name, QStringLiteral("Report05-03-2009_07-08-09.csv"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(c.f.viewBytes(), kTwoLines);
        QCOMPARE(QDir(c.f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An existing file is replaced only after the dialog's own question, answered yes.
    void anExistingFileIsReplacedOnlyWhenTheOperatorSaysSo_data()
    {
        QTest::addColumn<Replace>("answer");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("view");
        QTest::newRow("yes") << Replace::Yes << kTwoLines << QStringList{"A", "B", "", "file: mine.csv saved."};
        QTest::newRow("no") << Replace::No << QByteArray("theirs") << QStringList{"A", "B"};
    }

    void anExistingFileIsReplacedOnlyWhenTheOperatorSaysSo()
    {
        QFETCH(Replace, answer);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, view);
        Connected c;
        {
            QFile theirs(c.f.dir.filePath("mine.csv"));
            QVERIFY(theirs.open(QIODevice::WriteOnly) && theirs.write("theirs") == 6);
        }
        QVERIFY(c.pty.Write("A\r\nB\r\n"));
        QTRY_COMPARE(c.f.viewBytes(), kTwoLines);
        const auto seen = answerSaveDialog(QStringLiteral("mine.csv"), answer);
        press(*c.f.form, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(seen->replaceAsked);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(c.f.viewLines(), view);
        QCOMPARE(contentOf(c.f.dir.filePath("mine.csv")), file);
        QCOMPARE(QDir(c.f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mine.csv"});
    }

    // A file the dialog shows with replacement characters, its name not UTF-8, is the file the
    // system holds: replaced after the same question as any file, kept on a "No", and no file
    // of the shown name is made.
    void saveIntoANameThatIsNotUtf8_data()
    {
        QTest::addColumn<Replace>("answer");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("yes") << Replace::Yes << kTwoLines;
        QTest::newRow("no") << Replace::No << QByteArray("theirs");
    }

    void saveIntoANameThatIsNotUtf8()
    {
        QFETCH(Replace, answer);
        QFETCH(QByteArray, file);
        Connected c;
        const QByteArray folder = QFile::encodeName(c.f.dir.path()) + '/';
        const auto cleanUp = qScopeGuard([&folder] { RemoveAllIn(folder); });
        const QByteArray theirs = "theirs\xff\xfe.csv";
        QVERIFY(WriteBytes(folder + theirs, "theirs"));
        QVERIFY(c.pty.Write("A\r\nB\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(c.f.viewBytes(), kTwoLines, 30000);
        const auto seen = answerSaveDialog(QFile::decodeName(theirs), answer);
        press(*c.f.form, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(seen->replaceAsked, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(BytesOf(folder + theirs), file, 30000);
        QCOMPARE(NamesIn(folder), QList<QByteArray>{theirs});
    }

    // A save that fails is an entry in the view, as a device's save is; no part of a file stays.
    void aFailedSaveIsAnEntry()
    {
        Connected c;
        for (int i = 0; i < 50; ++i)
            QVERIFY(c.pty.Write(QByteArray(98, 'x') + "\r\n"));
        QTRY_COMPARE(c.f.viewLines().size(), 50);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        answerSaveDialog(QStringLiteral("mine.csv"));
        press(*c.f.form, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(c.f.viewLines().size(), 53);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(c.f.viewLines().mid(50),
                 (QStringList{"05 Mar 09 @ 07:08:09", "EWriteError", "Failed to Save Stream"}));
        QCOMPARE(QDir(c.f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Every key in the menus, pressed with the view focused: it reaches its item, and the item
    // shows it.
    void everyMenuKeyReachesItsItem_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("Save View As") << "Save View As..." << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("Record to File") << "Record to File..." << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("Exit") << "Exit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("Find") << "Find..." << QKeySequence(Qt::CTRL | Qt::Key_F);
        QTest::newRow("Find Next") << "Find Next" << QKeySequence(Qt::Key_F3);
        QTest::newRow("Find Previous") << "Find Previous" << QKeySequence(Qt::SHIFT | Qt::Key_F3);
        QTest::newRow("Clear View") << "Clear View" << QKeySequence(Qt::CTRL | Qt::Key_L);
        QTest::newRow("Zoom In") << "Zoom In" << QKeySequence(Qt::CTRL | Qt::Key_Plus);
        QTest::newRow("Zoom In by =") << "Zoom In" << QKeySequence(Qt::CTRL | Qt::Key_Equal);
        QTest::newRow("Zoom Out") << "Zoom Out" << QKeySequence(Qt::CTRL | Qt::Key_Minus);
        QTest::newRow("Normal Size") << "Normal Size" << QKeySequence(Qt::CTRL | Qt::Key_0);
        QTest::newRow("Disconnect") << "Disconnect" << QKeySequence(Qt::CTRL | Qt::Key_K);
        QTest::newRow("Setup") << "Setup..." << QKeySequence(Qt::CTRL | Qt::Key_Comma);
        QTest::newRow("NMEA at a Glance") << "NMEA at a Glance" << QKeySequence(Qt::Key_F9);
    }

    void everyMenuKeyReachesItsItem()
    {
        QFETCH(QString, item);
        QFETCH(QKeySequence, key);
        Connected c;
        QAction *action = nullptr;
        for (QAction *a : c.f.form->findChildren<QAction *>())
            if (a->text().remove('&') == item && !a->menu())
                action = a;
        QVERIFY(action);
        QVERIFY(action->shortcuts().contains(key));
        QCOMPARE(action->shortcut().isEmpty(), false); // the menu shows the first
        QSignalSpy triggered(action, &QAction::triggered);
        QTimer *dialogs = whenModal([](QWidget *modal) { modal->close(); });
        const QKeyCombination combination = key[0];
        press(*c.f.form, combination.key(), combination.keyboardModifiers());
        QTRY_COMPARE(triggered.count(), 1);
        delete dialogs;
    }

    // The keys no menu shows for the standard actions are the desktop's own.
    void standardItemsUseTheDesktopsKeys()
    {
        FormFixture f;
        QCOMPARE(f.form->SaveViewAction().shortcuts().value(0), QKeySequence(QKeySequence::Save));
        QCOMPARE(f.form->ZoomInAction().shortcuts().value(0), QKeySequence(QKeySequence::ZoomIn));
        QCOMPARE(f.form->ZoomOutAction().shortcuts().value(0), QKeySequence(QKeySequence::ZoomOut));
    }

    void zoomKeysZoomTheViewAndCtrl0GoesBack()
    {
        Connected c;
        TextView &view = c.f.form->View();
        press(*c.f.form, Qt::Key_Plus, Qt::ControlModifier);
        press(*c.f.form, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(view.Zoom(), 2);
        press(*c.f.form, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view.Zoom(), 1);
        press(*c.f.form, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view.Zoom(), 0);
        clickMenu(*c.f.form, "View", "Zoom In");
        QTRY_COMPARE(view.Zoom(), 1);
        QCOMPARE(c.f.viewBytes(), QByteArray()); // no key typed anything
    }

    void ctrlKTogglesTheConnection()
    {
        Connected c;
        QVERIFY(c.f.form->Port().Connected());
        press(*c.f.form, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(!c.f.form->Port().Connected());
        QCOMPARE(c.f.caption(), literal::kCaptionConnect);
        press(*c.f.form, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(c.f.form->Port().Connected());
        QCOMPARE(c.f.caption(), literal::kCaptionDisconnect);
    }

    // The field names the open port and its line; the status line keeps its text, centred.
    void statusFieldShowsThePortWhileOpen()
    {
        Connected c;
        const QString port = c.pty.SlavePath().mid(5);
        QCOMPARE(c.field(), port + QStringLiteral(" \u00b7 9600 8N1"));
        QCOMPARE(c.f.form->StatusField().toolTip(),
                 "Port " + c.pty.SlavePath() + ", 9600 baud 8N1, no flow control");
        QCOMPARE(c.f.status(), literal::kStatusConnected);
        QCOMPARE(c.f.form->StatusLine().alignment(), Qt::AlignCenter);
        clickMenu(*c.f.form, "Communications", "Disconnect");
        QTRY_COMPARE(c.field(), QString());
    }

    // Started with a port that is not there yet, the field says it waits, until the device is in.
    void statusFieldSaysWhenItWaitsForTheDevice()
    {
        FormFixture f;
        const QString link = f.dir.filePath("gps");
        f.usePort(link);
        f.form->resize(900, f.form->height());
        f.form->show();
        f.form->ChooseConnect();
        QCOMPARE(f.form->StatusField().text(), "waiting for the device \u00b7 " + link + " \u00b7 9600 8N1");
        Pty device;
        QVERIFY(QFile::link(device.SlavePath(), link));
        QTRY_COMPARE(f.form->StatusField().text(), link + " \u00b7 9600 8N1");
        QCOMPARE(f.status(), literal::kStatusConnected);
    }

    // A wait that goes on for another reason than the one before says why: the device gone
    // (no such file), then back but held by another program (refused). Freed, it is received
    // again; the reasons never go into the view.
    void statusFieldSaysWhyTheDeviceIsStillWaitedFor()
    {
        FormFixture f;
        LinkedDevice device;
        const QString link = device.Path();
        f.usePort(link);
        f.form->resize(1400, f.form->height());
        f.form->show();
        f.form->ChooseConnect();
        QVERIFY(f.form->Port().Connected());
        const QString port = QStringLiteral(" \u00b7 ") + link + QStringLiteral(" \u00b7 9600 8N1");
        device.GoAway();
        QTRY_COMPARE_WITH_TIMEOUT(f.form->StatusField().text(),
                                  "waiting for the device: no such file or directory (2)" + port, 30000);
        const QByteArray view = f.viewBytes();
        {
            device.ComeBack();
            const HeldElsewhere holder(device.Device().SlavePath());
            QTRY_COMPARE_WITH_TIMEOUT(f.form->StatusField().text(),
                                      "waiting for the device: permission denied (13)" + port, 30000);
            QCOMPARE(f.viewBytes(), view);
            QCOMPARE(f.status(), literal::kStatusNotConnected);
        }
        QTRY_VERIFY_WITH_TIMEOUT(f.form->Port().Connected(), 30000);
        QCOMPARE(f.form->StatusField().text(), link + " \u00b7 9600 8N1");
        QVERIFY(device.Device().Write("back\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(f.viewLines().endsWith("back"), 30000);
        QCOMPARE(f.viewLines().filter("denied"), QStringList());
        QCOMPARE(f.viewLines().filter("restored"), QStringList{"Connection to the port was restored"});
    }

    // A device lost under the window draws the field once for each change: the loss (closed,
    // waiting, the status line with it), why the wait goes on once an attempt fails otherwise,
    // and the device back.
    void oneLossDrawsTheStatusFieldOncePerChange()
    {
        FormFixture f;
        LinkedDevice device;
        const QString port = device.Path() + QStringLiteral(" \u00b7 9600 8N1");
        f.usePort(device.Path());
        f.form->resize(1400, f.form->height());
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.form->StatusTimer().stop(); // the status line changes only with what the window is told
        f.form->ChooseConnect();
        QCOMPARE(f.form->StatusField().text(), port);
        QCoreApplication::processEvents();
        const FieldDrawings drawn(f.form->StatusField());

        device.GoAway();
        const QString why = QStringLiteral("waiting for the device: no such file or directory (2) \u00b7 ") + port;
        QTRY_COMPARE_WITH_TIMEOUT(f.form->StatusField().text(), why, 30000);
        QCOMPARE(f.status(), literal::kStatusNotConnected);
        QCOMPARE(drawn.texts, (QStringList{"waiting for the device \u00b7 " + port, why}));

        device.ComeBack();
        QTRY_VERIFY_WITH_TIMEOUT(f.form->Port().Connected(), 30000);
        QCOMPARE(f.status(), literal::kStatusConnected);
        QCOMPARE(drawn.texts, (QStringList{"waiting for the device \u00b7 " + port, why, port}));
    }

    // Setup closes the port for its dialog, whatever the operator chooses there; the field then
    // says so, with the way back, until the port is open again. The view and the status line
    // are left as they were. A port that was closed already was not closed for Setup.
    void setupSaysItClosedThePortUntilItIsOpenAgain_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Ctrl+comma, cancelled") << true << false << false;
        QTest::newRow("the menu, OK") << true << true << true;
        QTest::newRow("closed already") << false << true << false;
    }

    void setupSaysItClosedThePortUntilItIsOpenAgain()
    {
        QFETCH(bool, open);
        QFETCH(bool, byMenu);
        QFETCH(bool, accepted);
        Connected c(1000);
        QVERIFY(c.pty.Write("A\r\nB\r\n"));
        QTRY_COMPARE(c.f.viewBytes(), kTwoLines);
        if (!open)
            press(*c.f.form, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(c.f.form->Port().Connected(), open);
        c.f.form->StatusTimer().stop(); // the status line as it is now
        const QString status = c.f.status();
        QTimer *dialogs = whenModal([accepted](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (accepted && dialog)
                dialog->accept();
            else
                modal->close();
        });
        if (byMenu)
            clickMenu(*c.f.form, "Communications", "Setup...");
        else
            press(*c.f.form, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        delete dialogs;
        c.f.form->activateWindow(); // as a window manager does once the dialog is gone
        QVERIFY(QTest::qWaitForWindowActive(c.f.form.get()));
        QVERIFY(!c.f.form->Port().Connected());
        QCOMPARE(c.field(), open ? QStringLiteral("closed for Setup \u00b7 Ctrl+K connects") : QString());
        QCOMPARE(c.f.status(), status);
        QCOMPARE(c.f.viewBytes(), kTwoLines);

        press(*c.f.form, Qt::Key_K, Qt::ControlModifier);
        QVERIFY(c.f.form->Port().Connected());
        QCOMPARE(c.field(), c.pty.SlavePath().mid(5) + QStringLiteral(" \u00b7 9600 8N1"));
    }

    // Standard NMEA checksums saving reports in the runs mode: the field names the remedy, and
    // the view and the report hold only what arrived and the confirmation.
    void checksumSavesAreANoticeOutsideTheViewAndTheReport()
    {
        Connected c(1400);
        QVERIFY(c.pty.Write("$GPGGA,1*4F\r\n$GPRMC,2*4E\r\n$GPGSV,3*41\r\n"));
        const QString port = c.pty.SlavePath().mid(5);
        QTRY_COMPARE(c.field(), "\u26a0 NMEA checksums save reports: Communications \u2192 Device commands \u2192 "
                                "Lines of their own \u00b7 " + port + " \u00b7 9600 8N1");
        QCOMPARE(c.f.viewLines(), (QStringList{"$GPGGA,14F", "$GPRMC,24E", "", "file: Report05-03-2009_07-08-09.csv saved."}));
        QCOMPARE(contentOf(c.f.dir.filePath("Report05-03-2009_07-08-09.csv")), QByteArray("$GPGGA,14F\r\n$GPRMC,24E\r\n"));
        c.f.form->CommandModeAction(CommandMode::Lines).trigger(); // the remedy
        QCOMPARE(c.field(), port + " \u00b7 9600 8N1 \u00b7 lines commands");
    }

    // A report the desktop cannot open is said in the field; the next one opened clears it.
    void aReportThatCannotBeOpenedIsSaidInTheField()
    {
        Connected c(1000);
        c.f.opener.fails = OpenFailure::NoOpener;
        QVERIFY(c.pty.Write("A\r\n***\r\n"));
        const QString port = c.pty.SlavePath().mid(5);
        QTRY_COMPARE(c.field(), "\u26a0 report not opened: no xdg-open \u00b7 " + port + " \u00b7 9600 8N1");
        QCOMPARE(c.f.viewLines(), (QStringList{"A", "", "file: Report05-03-2009_07-08-09.csv saved."}));
        QVERIFY(c.f.form->StatusField().toolTip().startsWith(
            QDir(c.f.dir.path()).absoluteFilePath("Report05-03-2009_07-08-09.csv")
            + " was not opened: xdg-open is not installed (package xdg-utils)\n"));
    }
};

KX4_FORM_TEST_MAIN(OperatorToolsTest)
#include "operatortools_test.moc"
