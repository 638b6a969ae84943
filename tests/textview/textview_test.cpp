// The operator's editing in the text view by real key, mouse and input-method events, on a
// shown view of its own (offscreen platform).

#include "textview/textview.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

#include <functional>

using kx4::TextView;
using kx4::kNoStamp;

namespace {

using Keys = std::function<void(TextView &)>;

std::string bytes(const TextView &v)
{
    // The whole text of the view's store, line ends and all.
    return v.Store().Bytes(0, v.Store().ByteSize());
}

void key(TextView &v, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(&v, k, m);
}

// Builds an edit to run later, as a data column of a test row: the key and modifier pairs are
// clicked first, then each typed character is sent as a key event carrying its text. Both are
// captured by value because the row outlives this call.
Keys keys(std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> sequence, QString typed = {})
{
    return [sequence, typed](TextView &v) {
        for (const auto &[k, m] : sequence)
            key(v, k, m);
        for (const QChar c : typed) // as a keyboard layout gives them, beyond ASCII too
            QTest::sendKeyEvent(QTest::Click, &v, c.unicode() < 0x80 ? Qt::Key(QChar(c).toUpper().unicode()) : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
    };
}

constexpr auto none = Qt::NoModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto ctrl = Qt::ControlModifier;

} // namespace

// Each test builds its own view through view(), and cleanup destroys it after every test function,
// so nothing carries from one test to the next.
class TextViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TextView> m_view;

    // A shown, focused view with the lines "alpha beta" and "gamma" and the caret at `caret`.
    TextView &view(qint64 caret = 0, int lines = 0)
    {
        // Replaces any view left by an earlier call in the same test.
        m_view = std::make_unique<TextView>();
        m_view->resize(600, 200);
        m_view->show();
        // A helper that returns a reference cannot use QVERIFY, so a view that never appears ends
        // the run.
        if (!QTest::qWaitForWindowExposed(m_view.get()))
            qFatal("the view was never shown");
        m_view->activateWindow();
        m_view->setFocus();
        // The test rows expect these stored as "alpha beta\r\ngamma\r\n": "alpha beta" is bytes 0
        // to 9, its CR LF is 10 and 11, "gamma" is 12 to 16, its CR LF is 17 and 18, and the end
        // is 19.
        for (const char *line : {"alpha beta", "gamma"})
            (void)m_view->AppendLine(line);
        for (int i = 0; i < lines; ++i)
            (void)m_view->AppendLine("line " + std::to_string(i));
        // An empty selection at caret, which places the caret there.
        m_view->SetSelection(caret, caret);
        return *m_view;
    }

private slots:
    void cleanup() { m_view.reset(); }

    void keysEditAsPlainText_data()
    {
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<Keys>("edit");
        QTest::addColumn<QByteArray>("expected");
        // Caret 2 sits between "al" and "pha".
        QTest::newRow("typing in a line") << qint64(2) << keys({}, "xy") << QByteArray("alxypha beta\r\ngamma\r\n");
        // Caret 12 is the start of "gamma"; one Backspace removes both bytes of the CR LF before
        // it.
        QTest::newRow("Backspace at a line start takes the line end") << qint64(12) << keys({{Qt::Key_Backspace, none}})
                                                                      << QByteArray("alpha betagamma\r\n");
        // Caret 10 is the end of "alpha beta", just before its CR.
        QTest::newRow("Delete at a line end takes it whole") << qint64(10) << keys({{Qt::Key_Delete, none}})
                                                            << QByteArray("alpha betagamma\r\n");
        QTest::newRow("Delete in a line") << qint64(0) << keys({{Qt::Key_Delete, none}}) << QByteArray("lpha beta\r\ngamma\r\n");
        QTest::newRow("Shift+Right selects, typing replaces")
            << qint64(0) << keys({{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}}, "Z")
            << QByteArray("Zha beta\r\ngamma\r\n");
        QTest::newRow("Shift+End, Delete") << qint64(6) << keys({{Qt::Key_End, shift}, {Qt::Key_Delete, none}})
                                           << QByteArray("alpha \r\ngamma\r\n");
        // From 12, one Shift+Left selects the whole two-byte line end, not its LF alone.
        QTest::newRow("Shift+Left over a line end") << qint64(12) << keys({{Qt::Key_Left, shift}, {Qt::Key_Delete, none}})
                                                    << QByteArray("alpha betagamma\r\n");
        QTest::newRow("Home and End") << qint64(3) << keys({{Qt::Key_Home, none}}, "[")
                                      << QByteArray("[alpha beta\r\ngamma\r\n");
        QTest::newRow("End") << qint64(3) << keys({{Qt::Key_End, none}}, "]") << QByteArray("alpha beta]\r\ngamma\r\n");
        QTest::newRow("Ctrl+Home") << qint64(14) << keys({{Qt::Key_Home, ctrl}}, "<") << QByteArray("<alpha beta\r\ngamma\r\n");
        // Ctrl+End goes past the last CR LF to byte 19, the start of the open line.
        QTest::newRow("Ctrl+End") << qint64(0) << keys({{Qt::Key_End, ctrl}}, ">") << QByteArray("alpha beta\r\ngamma\r\n>");
        // Caret 15 is column 3 of "gamma", and Up lands on column 3 of "alpha beta".
        QTest::newRow("Up keeps the column") << qint64(15) << keys({{Qt::Key_Up, none}}, "!")
                                             << QByteArray("alp!ha beta\r\ngamma\r\n");
        QTest::newRow("Down keeps the column") << qint64(3) << keys({{Qt::Key_Down, none}}, "!")
                                               << QByteArray("alpha beta\r\ngam!ma\r\n");
        QTest::newRow("Ctrl+Right to the next word") << qint64(0) << keys({{Qt::Key_Right, ctrl}}, "|")
                                                     << QByteArray("alpha |beta\r\ngamma\r\n");
        // Caret 9 is inside "beta", which starts at 6.
        QTest::newRow("Ctrl+Left to the word's start") << qint64(9) << keys({{Qt::Key_Left, ctrl}}, "|")
                                                       << QByteArray("alpha |beta\r\ngamma\r\n");
        // From the end of "beta", Ctrl+Backspace removes bytes 6 to 9 only, not the space.
        QTest::newRow("Ctrl+Backspace takes a word") << qint64(10) << keys({{Qt::Key_Backspace, ctrl}})
                                                     << QByteArray("alpha \r\ngamma\r\n");
        // An empty expected text: select all, then delete, leaves no bytes.
        QTest::newRow("Ctrl+A, Delete") << qint64(3) << keys({{Qt::Key_A, ctrl}, {Qt::Key_Delete, none}}) << QByteArray();
        // Neither Return nor Enter writes anything, so the typed "-" lands at the caret's
        // unchanged position 5.
        QTest::newRow("Enter inserts nothing") << qint64(5) << keys({{Qt::Key_Return, none}, {Qt::Key_Enter, none}}, "-")
                                               << QByteArray("alpha- beta\r\ngamma\r\n");
        QTest::newRow("Alt with a letter is a command, not typing") << qint64(0) << keys({{Qt::Key_F, Qt::AltModifier}})
                                                                   << QByteArray("alpha beta\r\ngamma\r\n");
        // The first character has a Latin-1 byte and is stored as it; the second has none and is
        // stored as '?'.
        QTest::newRow("a character Latin-1 lacks becomes ?") << qint64(0) << keys({}, QStringLiteral("\u00e9\u20ac"))
                                                             << QByteArray("\xe9?alpha beta\r\ngamma\r\n");
        // No editor command changes received text by accident; nothing is undone either.
        QTest::newRow("no line or case commands, no undo")
            << qint64(3)
            << keys({{Qt::Key_L, ctrl}, {Qt::Key_D, ctrl}, {Qt::Key_T, ctrl}, {Qt::Key_U, ctrl}, {Qt::Key_U, ctrl | shift},
                     {Qt::Key_L, ctrl | shift}, {Qt::Key_Z, ctrl}, {Qt::Key_Y, ctrl}, {Qt::Key_Tab, none}})
            << QByteArray("alpha beta\r\ngamma\r\n");
    }

    // Each row runs on a fresh view with its own caret.
    void keysEditAsPlainText()
    {
        QFETCH(qint64, caret);
        QFETCH(Keys, edit);
        QFETCH(QByteArray, expected);
        TextView &v = view(caret);
        edit(v);
        QCOMPARE(QByteArray::fromStdString(bytes(v)), expected);
    }

    // With 102 lines, PageDown moves both the caret and the first visible line down one screenful.
    // Shift+PageDown extends the selection by another screenful, and PageUp drops the selection
    // and goes back one screenful.
    void pageKeysMoveTheCaretAndTheViewByAPage()
    {
        TextView &v = view(0, 100);
        const int page = v.LinesOnScreen();
        key(v, Qt::Key_PageDown);
        QCOMPARE(v.Store().LineOf(v.Caret()), page);
        QCOMPARE(v.FirstVisibleLine(), page);
        key(v, Qt::Key_PageDown, shift);
        QCOMPARE(v.Selection().to, v.Store().LineStart(2 * page));
        key(v, Qt::Key_PageUp);
        QCOMPARE(v.Store().LineOf(v.Caret()), page);
        QVERIFY(!v.HasSelection());
    }

    // Copies "alpha", then cuts it. Pasted text has each LF, lone CR and CR LF stored as a CR LF.
    void cutCopyAndPasteWithCrLf()
    {
        TextView &v = view(0);
        for (int i = 0; i < 5; ++i)
            key(v, Qt::Key_Right, shift);
        key(v, Qt::Key_C, ctrl);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha"));
        key(v, Qt::Key_X, ctrl);
        QCOMPARE(bytes(v), " beta\r\ngamma\r\n");
        QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\rc\r\nd"));
        key(v, Qt::Key_V, ctrl);
        QCOMPARE(bytes(v), "a\r\nb\r\nc\r\nd beta\r\ngamma\r\n");
        // The second paste goes in after the "d" of the first paste.
        key(v, Qt::Key_Insert, shift); // the other paste key
        QCOMPARE(bytes(v), "a\r\nb\r\nc\r\nda\r\nb\r\nc\r\nd beta\r\ngamma\r\n");
    }

    // Another program gets the selection with the platform's line ends: no ^M in a terminal or
    // an editor. A bare CR is a byte of its line and goes as it is; the view keeps its CR LFs.
    void copiesCarryThePlatformsLineEnds_data()
    {
        QTest::addColumn<Keys>("copy");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("Ctrl+C") << keys({{Qt::Key_C, ctrl}}) << QByteArray("alpha beta\r\nga\rmma\r\nend\r\n");
        QTest::newRow("Ctrl+Insert") << keys({{Qt::Key_Insert, ctrl}}) << QByteArray("alpha beta\r\nga\rmma\r\nend\r\n");
        QTest::newRow("Ctrl+X") << keys({{Qt::Key_X, ctrl}}) << QByteArray("alpha end\r\n");
    }

    void copiesCarryThePlatformsLineEnds()
    {
        QFETCH(Keys, copy);
        QFETCH(QByteArray, after);
        // Builds its own view because these lines differ from the shared ones.
        m_view = std::make_unique<TextView>();
        m_view->resize(600, 200);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->setFocus();
        for (const char *line : {"alpha beta", "ga\rmma", "end"})
            QVERIFY(m_view->AppendLine(line));
        TextView &v = *m_view;
        v.SetSelection(6, 20); // "beta" CR LF "ga" CR "mma" CR LF
        QGuiApplication::clipboard()->clear();
        copy(v);
        // The clipboard gets LF for each of the view's CR LFs, while the lone CR goes out
        // unchanged.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta\nga\rmma\n"));
        // The copy keys leave the bytes as they were; Ctrl+X removes bytes 6 to 19, leaving "alpha
        // " and the last line.
        QCOMPARE(QByteArray::fromStdString(bytes(v)), after);
    }

    void mouseSelectsByDragWordAndLine()
    {
        TextView &v = view(0);
        QWidget *port = v.viewport();
        // CellRect gives the cell of a byte position, and a point just inside its top-left corner
        // selects that position. The shift-click then extends from 3 to 14.
        QTest::mouseClick(port, Qt::LeftButton, {}, v.CellRect(3).topLeft() + QPoint(1, 2));
        QCOMPARE(v.Caret(), 3);
        QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, v.CellRect(14).topLeft() + QPoint(1, 2));
        QCOMPARE(v.SelectedBytes(), "ha beta\r\nga");

        // A press at byte 1 dragged to byte 8 selects the seven bytes between.
        QTest::mousePress(port, Qt::LeftButton, {}, v.CellRect(1).topLeft() + QPoint(1, 2));
        QTest::mouseMove(port, v.CellRect(8).topLeft() + QPoint(1, 2));
        QTest::mouseRelease(port, Qt::LeftButton, {}, v.CellRect(8).topLeft() + QPoint(1, 2));
        QCOMPARE(v.SelectedBytes(), "lpha be");

        const QPoint inBeta = v.CellRect(8).center();
        // A double click selects the word under it; a further click at the same point makes a
        // third click, which selects the whole line with its line end.
        QTest::mouseDClick(port, Qt::LeftButton, {}, inBeta);
        QCOMPARE(v.SelectedBytes(), "beta");
        QTest::mouseClick(port, Qt::LeftButton, {}, inBeta); // the third click
        QCOMPARE(v.SelectedBytes(), "alpha beta\r\n");
    }

    // A drag past the bottom edge scrolls on by itself, the selection growing with it.
    void dragBeyondTheEdgeScrolls()
    {
        // With 202 lines, the drag starts at byte 2 and is held below the viewport. QTRY polls
        // while the view keeps scrolling with no further mouse events.
        TextView &v = view(0, 200);
        v.SetSelection(0, 0);
        key(v, Qt::Key_Home, ctrl);
        QWidget *port = v.viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, v.CellRect(2).center());
        QTest::mouseMove(port, QPoint(20, port->height() + 30));
        QTRY_VERIFY(v.FirstVisibleLine() >= 5);
        QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(20, port->height() + 30));
        // After release, the selection's end reaches at least four lines below the first screenful
        // while its anchor stays at byte 2.
        QVERIFY(v.Store().LineOf(v.Selection().to) >= v.LinesOnScreen() + 4);
        QCOMPARE(v.Selection().from, 2);
    }

    // A dead key writes nothing; the input method's composition shows but is not text until
    // committed; a replacement takes the bytes before the caret.
    void inputMethodsAndDeadKeys()
    {
        TextView &v = view(5);
        // A dead key carries no text, so nothing may be written.
        QTest::sendKeyEvent(QTest::Click, &v, Qt::Key_Dead_Acute, QString(), Qt::NoModifier);
        QCOMPARE(bytes(v), "alpha beta\r\ngamma\r\n");
        // A composition alone changes no bytes. The input-method queries report the caret's line
        // without its line end and the column 5.
        QInputMethodEvent composing(QStringLiteral("\u00b4"), {});
        QApplication::sendEvent(&v, &composing);
        QCOMPARE(bytes(v), "alpha beta\r\ngamma\r\n");
        QCOMPARE(v.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("alpha beta"));
        QCOMPARE(v.inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
        QInputMethodEvent commit;
        // The committed character is stored as its Latin-1 byte at the caret.
        commit.setCommitString(QStringLiteral("\u00e9"));
        QApplication::sendEvent(&v, &commit);
        QCOMPARE(bytes(v), "alpha\xe9 beta\r\ngamma\r\n");
        QInputMethodEvent replace;
        // A commit with start -2 and length 2 replaces the two characters before the caret, "a"
        // and the committed byte, with "E".
        replace.setCommitString(QStringLiteral("E"), -2, 2);
        QApplication::sendEvent(&v, &replace);
        QCOMPARE(bytes(v), "alphE beta\r\ngamma\r\n");
        // The cursor rectangle given to the input method must overlap the caret's cell.
        QVERIFY(v.inputMethodQuery(Qt::ImCursorRectangle).toRect().intersects(v.CellRect(v.Caret())));
    }

    void contextMenuHasTheEditCommands()
    {
        TextView &v = view(0);
        for (int i = 0; i < 5; ++i)
            key(v, Qt::Key_Right, shift);
        QStringList items;
        // Queued before the menu opens, this runs from the event loop once the popup exists. It
        // records the item names, dropping shortcut text after a tab and the '&' marks, then
        // clicks Delete.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(QApplication::activePopupWidget());
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    items << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            for (QAction *a : menu->actions())
                if (a->text().startsWith(QStringLiteral("&Delete")))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        });
        // The selection "alpha" from the Shift+Right presses is what Delete removes.
        const QPoint at = v.CellRect(2).center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, v.viewport()->mapToGlobal(at));
        QApplication::sendEvent(v.viewport(), &open);
        QTRY_COMPARE(items, (QStringList{"Cut", "Copy", "Paste", "Delete", "Select All"}));
        QTRY_COMPARE(bytes(v), std::string(" beta\r\ngamma\r\n"));
    }

    // The zoom keys are the window's (View menu); the view itself zooms by the wheel.
    void zoomInStepsAndByWheel()
    {
        TextView &v = view(0);
        // The cell height at zoom 0, to which ZoomTo(0) must return.
        const int height = v.CellRect(0).height();
        v.ZoomIn();
        QCOMPARE(v.Zoom(), 1);
        QVERIFY(v.CellRect(0).height() > height);
        // Two steps out from 1 give -1.
        v.ZoomOut(2);
        QCOMPARE(v.Zoom(), -1);
        v.ZoomTo(0);
        QCOMPARE(v.Zoom(), 0);
        QCOMPARE(v.CellRect(0).height(), height);
        // An angle delta of 240 is two wheel notches of 120, and with Ctrl held it zooms in two
        // steps from 0.
        QWheelEvent wheel(QPointF(10, 10), v.viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 240), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.viewport(), &wheel);
        QCOMPARE(v.Zoom(), 2);
    }

    // Keys that are not plain text editing change nothing: the window's commands (zoom, clear,
    // save, connect, ...) and every other Ctrl, Alt or Meta combination type no character,
    // nor do keys that have no text of their own.
    void otherKeysLeaveTheTextAlone_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // One row per key and modifiers, named by its legend.
        const auto row = [](const char *legend, Qt::Key k, Qt::KeyboardModifiers m) {
            QTest::newRow(legend) << k << m;
        };
        row("Ctrl+plus", Qt::Key_Plus, ctrl);
        row("Ctrl+Shift+plus", Qt::Key_Plus, ctrl | shift);
        row("Ctrl+minus", Qt::Key_Minus, ctrl);
        row("Ctrl+equal", Qt::Key_Equal, ctrl);
        row("Ctrl+0", Qt::Key_0, ctrl);
        row("Ctrl+comma", Qt::Key_Comma, ctrl);
        row("keypad Ctrl+plus", Qt::Key_Plus, ctrl | Qt::KeypadModifier);
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const auto k = Qt::Key(letter);
            if (letter != 'X' && letter != 'V') // cut and paste edit, with a selection or a clipboard
                row(qPrintable(QStringLiteral("Ctrl+%1").arg(letter)), k, ctrl);
            row(qPrintable(QStringLiteral("Ctrl+Shift+%1").arg(letter)), k, ctrl | shift);
            row(qPrintable(QStringLiteral("Alt+%1").arg(letter)), k, Qt::AltModifier);
            row(qPrintable(QStringLiteral("Meta+%1").arg(letter)), k, Qt::MetaModifier);
        }
        row("Alt+1", Qt::Key_1, Qt::AltModifier);
        row("Tab", Qt::Key_Tab, none);
        row("Escape", Qt::Key_Escape, none);
        row("Insert", Qt::Key_Insert, none);
        row("Return", Qt::Key_Return, none);
        row("Ctrl+Return", Qt::Key_Return, ctrl);
        row("keypad Enter", Qt::Key_Enter, Qt::KeypadModifier);
        row("F1", Qt::Key_F1, none);
        row("F3", Qt::Key_F3, none);
        row("Shift+F3", Qt::Key_F3, shift);
        row("Menu", Qt::Key_Menu, none);
    }

    void otherKeysLeaveTheTextAlone()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        // A filled clipboard would show up as changed bytes if any key pasted, and the zoom check
        // catches the zoom keys.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        TextView &v = view(5);
        const std::string before = bytes(v);
        QTest::keyClick(&v, key, modifiers);
        QCOMPARE(bytes(v), before);
        QCOMPARE(v.Zoom(), 0);
    }

    // The wheel scrolls; scrolled up the view stays, a selection holds it.
    void wheelScrollsAndStopsFollowing()
    {
        // After Ctrl+End the view is at the bottom. One notch up leaves it and stops following, so
        // a new line must not move the first visible line.
        TextView &v = view(0, 200);
        key(v, Qt::Key_End, ctrl);
        QVERIFY(v.ScrolledToBottom());
        QWheelEvent up(QPointF(10, 10), v.viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v.viewport(), &up);
        QVERIFY(!v.ScrolledToBottom());
        QVERIFY(!v.Following());
        const qint64 first = v.FirstVisibleLine();
        (void)v.AppendLine("more");
        // Waits until the view has no picture due, so the check sees the view after the new line
        // was drawn.
        QTRY_VERIFY(!v.PictureDue());
        QCOMPARE(v.FirstVisibleLine(), first);
    }

    // At the bottom, a click or a caret key while new lines wait for their picture leaves the
    // view following: the lines not yet shown do not make it scrolled up.
    void caretMovedWhileAPictureIsDueKeepsFollowing()
    {
        // Each move runs on a fresh view, since view() replaces the previous one.
        const std::vector<std::pair<const char *, std::function<void(TextView &)>>> moves{
            {"a click", [](TextView &v) { QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(30, 5)); }},
            {"Left", [](TextView &v) { key(v, Qt::Key_Left); }},
        };
        for (const auto &[name, move] : moves) {
            TextView &v = view(0, 200);
            key(v, Qt::Key_End, ctrl);
            QTRY_VERIFY(!v.PictureDue());
            QVERIFY(v.Following());
            (void)v.AppendLine("more");
            // Checked before the event loop runs, while the new line still waits for its picture.
            QVERIFY(v.PictureDue());
            move(v);
            QVERIFY2(v.Following(), name);
            QTRY_VERIFY(!v.PictureDue());
            QVERIFY2(v.ScrolledToBottom(), name);
            // Following keeps the last screenful: its first line is the line count less the lines
            // on screen.
            QCOMPARE(v.FirstVisibleLine(), v.Store().LineCount() - v.LinesOnScreen());
        }
    }

    // A found line in the last screenful holds the view; Ctrl+End there follows again, though
    // it does not scroll.
    void ctrlEndAtTheBottomFollowsAgain()
    {
        TextView &v = view(0, 200);
        // The line before the last: the last appended line, because the open line after its CR LF
        // comes last.
        const qint64 last = v.Store().LineStart(v.Store().LineCount() - 2);
        // ShowRange selects the four bytes and scrolls them into view; they are already in the
        // last screenful.
        v.ShowRange({last, last + 4}, true);
        QVERIFY(v.ScrolledToBottom());
        v.SetSelection(last, last);
        // A caret placed on a line that is not the end holds the view, so it no longer follows.
        QVERIFY(!v.Following());
        key(v, Qt::Key_End, ctrl);
        QVERIFY(v.Following());
        (void)v.AppendLine("more");
        QTRY_VERIFY(!v.PictureDue());
        QVERIFY(v.ScrolledToBottom());
    }

    // Arrival times are the local time of their stamp, also next to the zone's changes.
    void arrivalTimesAreTheStampsLocalTime()
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // main sets TZ before the application starts, and the rest of the test depends on this
        // zone.
        QCOMPARE(zone.id(), QByteArray("Australia/Lord_Howe"));
        // Stamps before the epoch check that milliseconds count back correctly, for example -1
        // must show the last millisecond of the previous second.
        QList<qint64> stamps{0, -1, -86'400'001, 1'236'236'889'010};
        // The zone's changes over two years, each probed one millisecond and about fifteen minutes
        // to either side.
        const auto changes = zone.transitions(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                                              QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
        QVERIFY(changes.size() >= 4);
        for (const QTimeZone::OffsetData &change : changes)
            for (const qint64 delta : {-900'001, -1, 0, 1, 899'999, 900'000})
                stamps << change.atUtc.toMSecsSinceEpoch() + delta;
        for (const qint64 stamp : stamps)
            QCOMPARE(TextView::ArrivalTime(stamp),
                     QDateTime::fromMSecsSinceEpoch(stamp).toString(QStringLiteral("hh:mm:ss.zzz")));
        // A line without a stamp has no arrival time.
        QCOMPARE(TextView::ArrivalTime(kNoStamp), QString());
    }

    // The hooks the find bar and the arrival margin build on.
    void showsARangeAndAMarginOfStamps()
    {
        TextView &v = view(0, 300);
        (void)v.AppendLine("stamped", QDateTime(QDate(2009, 3, 5), QTime(7, 8, 9, 10)).toMSecsSinceEpoch());
        key(v, Qt::Key_End, ctrl);
        const qint64 line = 50;
        v.ShowRange({v.Store().LineStart(line), v.Store().LineStart(line) + 4}, true);
        QVERIFY(v.FirstVisibleLine() <= line && line < v.FirstVisibleLine() + v.LinesOnScreen());
        QCOMPARE(v.SelectedBytes(), "line");
        (void)v.AppendLine("after");
        QTRY_VERIFY(!v.PictureDue());
        QVERIFY(v.FirstVisibleLine() <= line); // shown, not followed away from
        // The left edge of the text before any margin, for the check at the end.
        const int textLeft = v.CellRect(v.Store().LineStart(v.FirstVisibleLine())).left();
        QStringList asked;
        // A margin of 12 cells whose text comes from this callback; each answer is recorded.
        v.SetMargin(12, [&](qint64, qint64 stamp) {
            asked << TextView::ArrivalTime(stamp);
            return asked.last();
        });
        key(v, Qt::Key_End, ctrl);
        // A synchronous repaint makes the margin ask for the visible lines, the stamped one
        // included.
        v.viewport()->repaint();
        QVERIFY(asked.contains(QStringLiteral("07:08:09.010")));

        // Given matches are marked where they are on screen, unlike the text around them.
        const qint64 last = v.Store().LineStart(v.Store().LineCount() - 2); // "stamped"
        // Marks the first three bytes of "stamped".
        v.SetHighlights({{last, last + 3}});
        const QImage drawn = v.viewport()->grab().toImage();
        const QRect marked = v.CellRect(last + 1), plain = v.CellRect(last + 5);
        // Compares the pixel at the top-left corner of a marked cell and of an unmarked cell with
        // the palette's Base colour.
        QVERIFY(drawn.pixelColor(marked.left(), marked.top()) != v.palette().color(QPalette::Base));
        QCOMPARE(drawn.pixelColor(plain.left(), plain.top()), v.palette().color(QPalette::Base));
        // Lines without a stamp were asked too, and answered with an empty text.
        QVERIFY(asked.contains(QString()));
        // The margin pushes the text right by at least eleven cell widths.
        QVERIFY(v.CellRect(v.Store().LineStart(v.FirstVisibleLine())).left() >= textLeft + 11 * v.CellRect(0).width());
    }

    // The horizontal scroll bar shows only while a line is wider than the view: a long line
    // arriving or typed brings it, a clear or an edit that takes the long line away hides it.
    void theSidewaysBarShowsOnlyForALineWiderThanTheView()
    {
        TextView &v = view(0, 5); // 600 pixels wide, short lines
        QScrollBar &bar = *v.horizontalScrollBar();
        // The long timeouts allow for slow redraws of the offscreen view.
        QTRY_VERIFY_WITH_TIMEOUT(!v.PictureDue(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isVisible(), 30000);
        // A line of this many cells fits with two to spare, so it must not bring the bar.
        const int fitting = v.viewport()->width() / v.CellRect(0).width() - 2;
        (void)v.AppendLine(std::string(std::size_t(fitting), 'w'));
        QTRY_VERIFY_WITH_TIMEOUT(!v.PictureDue(), 30000);
        QVERIFY(!bar.isVisible()); // the bar's row of its own is hidden, and with it the bar
        (void)v.AppendLine(std::string(150, 'w'));
        QTRY_VERIFY_WITH_TIMEOUT(bar.isVisible(), 30000);
        QVERIFY(bar.maximum() > 0);

        // Clearing takes the long line away; undoing the clear brings it and the bar back.
        v.Clear(true);
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isVisible(), 30000);
        QVERIFY(v.UndoClear());
        QTRY_VERIFY_WITH_TIMEOUT(bar.isVisible(), 30000);

        // Selecting the long line and deleting it takes the width with it.
        const qint64 last = v.Store().LineCount() - 2;
        v.SetSelection(v.Store().LineStart(last), v.Store().LineEnd(last));
        key(v, Qt::Key_Delete);
        // Only the line's bytes are deleted; an empty line remains in their place.
        QCOMPARE(v.Store().LineAt(last).bytes, std::string_view());
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isVisible(), 30000);

        key(v, Qt::Key_End, ctrl);
        // Typing 150 characters at the end makes a new long line.
        QTest::keyClicks(&v, QString(150, QLatin1Char('t')));
        QTRY_VERIFY_WITH_TIMEOUT(bar.isVisible(), 30000);
    }
};

int main(int argc, char **argv)
{
    // The platform is chosen before QApplication is constructed, which is when Qt reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A zone whose daylight saving moves the clock by half an hour, for the arrival times.
    qputenv("TZ", "Australia/Lord_Howe");
    QApplication app(argc, argv);
    TextViewTest test;
    // Runs the private slots of the test class in turn, each followed by cleanup.
    return QTest::qExec(&test, argc, argv);
}
#include "textview_test.moc"
