// What needs the window system: the X11 primary selection with its middle-click paste, and the
// view as assistive tools read it through Qt's accessible text interface. Runs on a real X
// server (xvfb-run, the xcb platform).

#include "textview/textview.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>

using kx4::TextView;

// Each test builds its own view through view(), and cleanup drops it, so no text or selection
// carries over from one test to the next.
class TextViewX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<TextView> m_view;

    // Shows a fresh view and waits until the window system has exposed it, then gives it focus so
    // that synthesized mouse and key events reach it, and appends two lines. The store then holds
    // "alpha beta\r\ngamma\r\n", 19 bytes, with "gamma" starting at offset 12.
    TextView &view()
    {
        m_view = std::make_unique<TextView>();
        m_view->resize(600, 200);
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            qFatal("the view was never shown");
        m_view->activateWindow();
        m_view->setFocus();
        for (const char *line : {"alpha beta", "gamma"})
            (void)m_view->AppendLine(line);
        return *m_view;
    }

private slots:
    // Qt Test calls cleanup after every test function.
    void cleanup() { m_view.reset(); }

    void dragSelectsIntoThePrimarySelectionAndMiddleClickPastesIt()
    {
        TextView &v = view();
        QVERIFY(QGuiApplication::clipboard()->supportsSelection());
        QWidget *port = v.viewport();
        // Cell 6 is the "b" of "beta" and cell 10 is the line end after it, so the drag covers
        // bytes 6 to 10. The small offset puts each point inside its cell rather than on its edge.
        QTest::mousePress(port, Qt::LeftButton, {}, v.CellRect(6).topLeft() + QPoint(1, 2));
        QTest::mouseMove(port, v.CellRect(10).topLeft() + QPoint(1, 2));
        QTest::mouseRelease(port, Qt::LeftButton, {}, v.CellRect(10).topLeft() + QPoint(1, 2));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("beta"));
        // Cell 17 is the line end after "gamma" (12 + 5), so the middle click pastes "beta" at the
        // click point, not at the caret.
        QTest::mouseClick(port, Qt::MiddleButton, {}, v.CellRect(17).topLeft() + QPoint(1, 2));
        QCOMPARE(v.Store().Bytes(0, v.Store().ByteSize()), "alpha beta\r\ngammabeta\r\n");

        // Text from another program comes in with a bare "\n", which the store keeps as CR LF.
        QGuiApplication::clipboard()->setText(QStringLiteral("other\nprogram"), QClipboard::Selection);
        QTest::mouseClick(port, Qt::MiddleButton, {}, v.CellRect(0).topLeft() + QPoint(1, 2));
        QCOMPARE(v.Store().Bytes(0, v.Store().ByteSize()), "other\r\nprogramalpha beta\r\ngammabeta\r\n");
    }

    // The primary selection carries the platform's line ends, as the clipboard does.
    void primarySelectionAcrossLinesHasThePlatformsLineEnds()
    {
        TextView &v = view();
        QWidget *port = v.viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, v.CellRect(6).topLeft() + QPoint(1, 2));
        // Bytes 6 to 15 span "beta", the CR LF at 10 and 11, and "gam" at 12 to 14.
        QTest::mouseMove(port, v.CellRect(15).topLeft() + QPoint(1, 2));
        QTest::mouseRelease(port, Qt::LeftButton, {}, v.CellRect(15).topLeft() + QPoint(1, 2));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("beta\ngam"));
        QCOMPARE(v.SelectedBytes(), "beta\r\ngam");
    }

    void assistiveToolsReadTheTextCaretAndSelection()
    {
        TextView &v = view();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&v);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 19);
        QCOMPARE(text->text(0, 19), QStringLiteral("alpha beta\r\ngamma\r\n"));
        int start = 0, end = 0;
        // Offset 14 falls inside "gamma", which runs from 12 to 18, and the line it returns
        // includes its CR LF.
        QCOMPARE(text->textAtOffset(14, QAccessible::LineBoundary, &start, &end), QStringLiteral("gamma\r\n"));
        QCOMPARE(start, 12);
        QCOMPARE(text->textAtOffset(7, QAccessible::WordBoundary, &start, &end), QStringLiteral("beta"));
        QCOMPARE(text->textBeforeOffset(14, QAccessible::LineBoundary, &start, &end), QStringLiteral("alpha beta\r\n"));

        v.SetSelection(0, 0);
        QTest::keyClick(&v, Qt::Key_Right);
        QCOMPARE(text->cursorPosition(), 1);
        text->setSelection(0, 6, 10);
        QCOMPARE(v.SelectedBytes(), "beta");
        QCOMPARE(text->selectionCount(), 1);
        // characterRect answers in screen coordinates, so the viewport-local cell rectangle is
        // mapped to global coordinates before comparing.
        const QRect cell = text->characterRect(13);
        QCOMPARE(cell.topLeft(), v.viewport()->mapToGlobal(v.CellRect(13).topLeft()));
        QCOMPARE(text->offsetAtPoint(cell.topLeft() + QPoint(1, 2)), 13);

        v.SetSelection(19, 19);
        QTest::keyClicks(&v, QStringLiteral("ok"));
        QCOMPARE(text->characterCount(), 21);
        QCOMPARE(text->cursorPosition(), 21);
        (void)v.AppendLine("received");
        // The expected line "received\r\n" shows that the appended line does not join the open
        // "ok" line typed at 19.
        QCOMPARE(text->textAtOffset(24, QAccessible::LineBoundary, &start, &end), QStringLiteral("received\r\n"));
    }
};

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because the platform plugin is chosen at that point.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TextViewX11Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "textview_x11_test.moc"
