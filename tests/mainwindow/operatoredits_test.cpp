// The operator's edits in the text view while received lines are on their way to the editor.

#include "formfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>

#include <functional>

namespace {

using Sci = QsciScintillaBase;

// The editor's own bytes, without handing over lines still on their way.
QByteArray editorBytes(QsciScintilla &editor)
{
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    const auto *text = reinterpret_cast<const char *>(editor.SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArray(text, length);
}

struct View {
    RichEditLines &lines;
    QsciScintilla &editor;
};

// A shown window whose view holds the line "first" with the operator's caret after it.
struct CaretAfterFirstLine {
    FormFixture f;
    View view{f.form->ViewLines(), f.form->View()};

    CaretAfterFirstLine()
    {
        f.form->show();
        if (!QTest::qWaitForWindowExposed(f.form.get()))
            qFatal("the window was never shown");
        view.editor.setFocus();
        view.lines.Add("first");
        view.lines.Flush();
        view.editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    }
};

// Runs `act` on the pop-up menu once one is open.
void whenPopup(std::function<void(QMenu &)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*menu);
        }
    });
    poll->start();
}

void clickMenuItem(QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (action->text().remove('&').startsWith(text))
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
}

} // namespace

class OperatorEditsTest : public QObject {
    Q_OBJECT
private slots:
    // The operator's caret sits at the end of the shown text when the next line arrives; it
    // is still on its way to the editor when the operator edits there.
    void operatorEditsAtTheEndComeAfterALineOnItsWay_data()
    {
        QTest::addColumn<std::function<void(QsciScintilla &)>>("edit");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("typing") << std::function([](QsciScintilla &e) {
            QTest::keyClicks(&e, QStringLiteral("xyz"));
        }) << QByteArray("first\r\nsecond\r\nxyz");
        QTest::newRow("input method") << std::function([](QsciScintilla &e) {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("xyz"));
            QApplication::sendEvent(&e, &commit);
        }) << QByteArray("first\r\nsecond\r\nxyz");
        QTest::newRow("paste key") << std::function([](QsciScintilla &e) {
            QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        }) << QByteArray("first\r\nsecond\r\nxyz");
        QTest::newRow("delete everything") << std::function([](QsciScintilla &e) {
            QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&e, Qt::Key_Delete);
        }) << QByteArray();
        QTest::newRow("backspace") << std::function([](QsciScintilla &e) {
            QTest::keyClick(&e, Qt::Key_Backspace);
        }) << QByteArray("first\r\nsecond");
    }

    void operatorEditsAtTheEndComeAfterALineOnItsWay()
    {
        QFETCH(std::function<void(QsciScintilla &)>, edit);
        QFETCH(QByteArray, expected);
        CaretAfterFirstLine v;
        auto &[lines, editor] = v.view;
        lines.Add("second");
        edit(editor);
        lines.Flush();
        QCOMPARE(editorBytes(editor), expected);
    }

    // Lines arrive while the operator's context menu is open.
    void contextMenuPasteComesAfterALineOnItsWay()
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
        const long end = editor.SendScintilla(Sci::SCI_GETLENGTH);
        const QPoint caret(int(editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, end)),
                           int(editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, end)) + 2);
        QContextMenuEvent open(QContextMenuEvent::Keyboard, caret, editor.viewport()->mapToGlobal(caret));
        QApplication::sendEvent(editor.viewport(), &open);
        QTRY_VERIFY(pasted);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        lines.Flush();
        QCOMPARE(editorBytes(editor), QByteArray("first\r\nsecond\r\nxyz"));
    }

    void typingInAnOpenLastLineStaysInIt()
    {
        CaretAfterFirstLine v;
        auto &[lines, editor] = v.view;
        QTest::keyClicks(&editor, QStringLiteral("ab"));
        lines.Add("second");
        lines.Flush();
        QTest::keyClicks(&editor, QStringLiteral("c"));
        QCOMPARE(editorBytes(editor), QByteArray("first\r\nabc\r\nsecond\r\n"));
    }
};

KX4_FORM_TEST_MAIN(OperatorEditsTest)
#include "operatoredits_test.moc"
