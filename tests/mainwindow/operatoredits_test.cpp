// The operator's edits in the window's text view while received lines come in.

#include "formfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>

#include <functional>

using kx4::TextView;
using kx4::ViewLines;

namespace {

// Reads the whole store, from offset 0 to its byte size, so a test compares every byte the view
// holds with its "\r\n" line ends, operator edits and received lines alike.
QByteArray storeBytes(const TextView &v)
{
    return QByteArray::fromStdString(v.Store().Bytes(0, v.Store().ByteSize()));
}

// Binds the window's received-lines feed and its text view together, so a test can unpack both by
// structured binding.
struct View {
    ViewLines &lines;
    TextView &editor;
};

// A shown window whose view holds the line "first" with the operator's caret after it.
struct CaretAfterFirstLine {
    FormFixture f;
    // Initialised from f, so it must stay declared after f: members are built in declaration
    // order, and moving it above would bind references into a form not yet made.
    View view{f.form->ViewLines(), f.form->View()};

    CaretAfterFirstLine()
    {
        f.form->show();
        if (!QTest::qWaitForWindowExposed(f.form.get()))
            qFatal("the window was never shown");
        // Key clicks go to the widget given, but focus is set so that shortcuts and input-method
        // events find the view as they would for the operator.
        view.editor.setFocus();
        view.lines.Add("first");
        // Ctrl+End moves the caret to the end of the text, after the line just added, so each
        // test's edit starts where received lines are appended.
        QTest::keyClick(&view.editor, Qt::Key_End, Qt::ControlModifier);
    }
};

// Runs `act` on the pop-up menu once one is open.
void whenPopup(std::function<void(QMenu &)> act)
{
    // A context menu runs its own event loop and blocks the sendEvent that opened it, so the check
    // polls by timer, whose timeouts are still delivered inside that loop.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // Stopping before acting keeps act from running a second time if it spins the event
            // loop itself.
            poll->stop();
            poll->deleteLater();
            act(*menu);
        }
    });
    poll->start();
}

void clickMenuItem(QMenu &menu, const QString &text)
{
    // The '&' mnemonic marks are removed and only a prefix is matched, so an item whose text
    // carries more after its name still matches; every matching item is clicked.
    for (QAction *action : menu.actions())
        if (action->text().remove('&').startsWith(text))
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
}

} // namespace

class OperatorEditsTest : public QObject {
    Q_OBJECT
private slots:
    // The operator's caret sits at the end of the shown text when the next line arrives, just
    // before the operator edits there: the edit comes after it.
    void operatorEditsAtTheEndComeAfterALineJustReceived_data()
    {
        QTest::addColumn<std::function<void(TextView &)>>("edit");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("typing") << std::function([](TextView &e) {
            QTest::keyClicks(&e, QStringLiteral("xyz"));
        }) << QByteArray("first\r\nsecond\r\nxyz");
        QTest::newRow("input method") << std::function([](TextView &e) {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("xyz"));
            QApplication::sendEvent(&e, &commit);
        }) << QByteArray("first\r\nsecond\r\nxyz");
        QTest::newRow("paste key") << std::function([](TextView &e) {
            QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        }) << QByteArray("first\r\nsecond\r\nxyz");
        QTest::newRow("delete everything") << std::function([](TextView &e) {
            QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&e, Qt::Key_Delete);
        }) << QByteArray();
        // From "first\r\nsecond\r\n" the caret sits after the last line end, and one Backspace
        // removes the two-byte "\r\n" as one, leaving "first\r\nsecond".
        QTest::newRow("backspace") << std::function([](TextView &e) {
            QTest::keyClick(&e, Qt::Key_Backspace);
        }) << QByteArray("first\r\nsecond");
    }

    void operatorEditsAtTheEndComeAfterALineJustReceived()
    {
        QFETCH(std::function<void(TextView &)>, edit);
        QFETCH(QByteArray, expected);
        CaretAfterFirstLine v;
        auto &[lines, editor] = v.view;
        // The line arrives after the caret was placed and before the edit, which is the order
        // under test.
        lines.Add("second");
        edit(editor);
        QCOMPARE(storeBytes(editor), expected);
    }

    // Lines arrive while the operator's context menu is open.
    void contextMenuPasteComesAfterALineReceivedWhileItWasOpen()
    {
        CaretAfterFirstLine v;
        auto &[lines, editor] = v.view;
        QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
        bool pasted = false;
        whenPopup([&](QMenu &menu) {
            lines.Add("second");
            clickMenuItem(menu, QStringLiteral("Paste"));
            pasted = true;
        });
        // The menu is opened as by the keyboard, at the caret's cell, with the global position the
        // event needs mapped from the viewport.
        const QPoint caret = editor.CellRect(editor.Caret()).center();
        QContextMenuEvent open(QContextMenuEvent::Keyboard, caret, editor.viewport()->mapToGlobal(caret));
        QApplication::sendEvent(editor.viewport(), &open);
        QTRY_VERIFY(pasted);
        // The comparison waits for the menu to be gone, so the paste it started has been applied.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(storeBytes(editor), QByteArray("first\r\nsecond\r\nxyz"));
    }

    void typingInAnOpenLastLineStaysInIt()
    {
        CaretAfterFirstLine v;
        auto &[lines, editor] = v.view;
        QTest::keyClicks(&editor, QStringLiteral("ab"));
        // The operator's unfinished line "ab" is ended and the received line goes after it, while
        // the caret stays in it, so "c" joins "ab".
        lines.Add("second");
        QTest::keyClicks(&editor, QStringLiteral("c"));
        QCOMPARE(storeBytes(editor), QByteArray("first\r\nabc\r\nsecond\r\n"));
    }
};

KX4_FORM_TEST_MAIN(OperatorEditsTest)
#include "operatoredits_test.moc"
