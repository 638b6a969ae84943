// The operator's find bar in the window, by real keys and clicks: what typing selects, Enter,
// Shift+Enter and the find keys with their wrap notes, Match case, "n of m", the matches marked
// on screen, Escape back to the view with the match to copy, and a view that stays at the match
// while lines keep arriving.

#include "formfixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

using kx4::FindBar;
using kx4::TextView;

namespace {

struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// A shown, active window whose view holds `lines`, with the caret at `caret`.
struct FindWindow {
    FormFixture f;
    TextView &view = f.form->View();
    FindBar &bar = f.form->FindBar();

    explicit FindWindow(const std::vector<std::string> &lines, qint64 caret = 0)
    {
        for (const std::string &line : lines)
            f.form->ViewLines().Add(line);
        f.form->show();
        f.form->activateWindow();
        if (!QTest::qWaitForWindowActive(f.form.get()))
            qFatal("the window never became active");
        view.setFocus();
        view.SetSelection(caret, caret);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Ctrl+F, then the text typed key by key into what has the focus.
    void find(const QString &text)
    {
        press(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    QString selected() const { return QString::fromLatin1(view.SelectedBytes()); }
    qint64 selectedLine() const { return view.Store().LineOf(view.Selection().from); }
    QString count() const { return bar.CountLabel().text(); }
    QString note() const { return bar.NoteLabel().text(); }

    // The search and the count are done.
    void settle() const { QTRY_VERIFY(!bar.Session().Searching() && bar.Session().Counted()); }
};

const std::vector<std::string> kSentences{"$GPGGA,1", "$GPRMC,2", "$gpgga,3", "$GPRMC,4", "$GPGGA,5"};

} // namespace

Q_DECLARE_METATYPE(std::vector<KeyPress>)

class FindTest : public QObject {
    Q_OBJECT
private slots:
    void editMenuHasTheFindCommandsWithTheirKeys()
    {
        FindWindow w(kSentences);
        QMenuBar &menus = *w.f.form->findChild<QMenuBar *>();
        const QList<QAction *> top = menus.actions();
        QCOMPARE(top.value(1)->text(), QStringLiteral("&Edit"));
        const QList<QAction *> edit = top.value(1)->menu()->actions();
        const qsizetype find = edit.indexOf(&w.f.form->FindAction()); // after the editing commands
        QVERIFY(find > 0);
        QVERIFY(edit.value(find - 1)->isSeparator());
        QCOMPARE(edit.value(find)->text(), QStringLiteral("&Find..."));
        QCOMPARE(edit.value(find + 1)->text(), QStringLiteral("Find &Next"));
        QCOMPARE(edit.value(find + 2)->text(), QStringLiteral("Find Pre&vious"));
        QCOMPARE(edit.value(find)->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QCOMPARE(edit.value(find + 1)->shortcut(), QKeySequence(QStringLiteral("F3")));
        QCOMPARE(edit.value(find + 2)->shortcut(), QKeySequence(QStringLiteral("Shift+F3")));
    }

    // Each letter typed selects the first match from the caret, the view's match under the bar.
    void typingSelectsTheFirstMatchFromTheCaret()
    {
        FindWindow w(kSentences, 12); // in "$GPRMC,2"
        w.press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w.bar.isVisible());
        QCOMPARE(QApplication::focusWidget(), &w.bar.TextEdit());
        QTest::keyClick(&w.bar.TextEdit(), Qt::Key_G);
        QTRY_COMPARE(w.selected(), QStringLiteral("g")); // of "$gpgga,3": the G before the caret is passed
        QCOMPARE(w.view.Selection().from, 21);
        QTest::keyClicks(&w.bar.TextEdit(), QStringLiteral("ga"));
        QTRY_COMPARE(w.selected(), QStringLiteral("gga"));
        QCOMPARE(w.selectedLine(), 2);
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("2 of 3"));
        QCOMPARE(w.note(), QString());
        QTest::keyClick(&w.bar.TextEdit(), Qt::Key_X);
        QTRY_COMPARE(w.count(), QStringLiteral("No matches"));
        QVERIFY(!w.view.HasSelection());
    }

    // Moving between the matches of "gga" (lines 0, 2 and 4), starting at the first.
    void keysMoveBetweenMatchesAndWrap_data()
    {
        QTest::addColumn<std::vector<KeyPress>>("keys");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("note");
        const KeyPress enter{Qt::Key_Return, Qt::NoModifier}, shiftEnter{Qt::Key_Return, Qt::ShiftModifier};
        const KeyPress f3{Qt::Key_F3, Qt::NoModifier}, shiftF3{Qt::Key_F3, Qt::ShiftModifier};
        QTest::newRow("Enter") << std::vector{enter} << qint64(2) << "2 of 3" << "";
        QTest::newRow("keypad Enter") << std::vector{KeyPress{Qt::Key_Enter, Qt::KeypadModifier}} << qint64(2) << "2 of 3" << "";
        QTest::newRow("Enter past the last") << std::vector{enter, enter, enter} << qint64(0) << "1 of 3" << "Wrapped to the top";
        QTest::newRow("Enter after the wrap") << std::vector{enter, enter, enter, enter} << qint64(2) << "2 of 3" << "";
        QTest::newRow("Shift+Enter before the first") << std::vector{shiftEnter} << qint64(4) << "3 of 3"
                                                      << "Wrapped to the bottom";
        QTest::newRow("F3") << std::vector{f3, f3} << qint64(4) << "3 of 3" << "";
        QTest::newRow("Shift+F3") << std::vector{shiftF3, shiftF3} << qint64(2) << "2 of 3" << "";
        QTest::newRow("Enter, then Shift+F3 back") << std::vector{enter, shiftF3} << qint64(0) << "1 of 3" << "";
    }

    void keysMoveBetweenMatchesAndWrap()
    {
        QFETCH(std::vector<KeyPress>, keys);
        QFETCH(qint64, line);
        QFETCH(QString, count);
        QFETCH(QString, note);
        FindWindow w(kSentences);
        w.find(QStringLiteral("gga"));
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("1 of 3"));
        for (const KeyPress &k : keys) {
            w.press(k.key, k.modifiers);
            w.settle();
        }
        QCOMPARE(w.selectedLine(), line);
        QCOMPARE(w.selected().toLower(), QStringLiteral("gga"));
        QCOMPARE(w.count(), count);
        QCOMPARE(w.note(), note);
        QCOMPARE(QApplication::focusWidget(), &w.bar.TextEdit());
    }

    // The field, the arrows and the box stay where they are as the count and the wrap notes
    // come and go: the pointer over an arrow stays over it.
    void wrapNotesMoveNothingInTheBar_data()
    {
        QTest::addColumn<std::vector<KeyPress>>("keys");
        QTest::addColumn<QString>("note");
        const KeyPress enter{Qt::Key_Return, Qt::NoModifier}, shiftEnter{Qt::Key_Return, Qt::ShiftModifier};
        QTest::newRow("to the top") << std::vector{enter, enter, enter} << "Wrapped to the top";
        QTest::newRow("to the bottom") << std::vector{shiftEnter} << "Wrapped to the bottom";
        QTest::newRow("then gone") << std::vector{shiftEnter, shiftEnter} << "";
    }

    void wrapNotesMoveNothingInTheBar()
    {
        QFETCH(std::vector<KeyPress>, keys);
        QFETCH(QString, note);
        FindWindow w(kSentences);
        w.find(QStringLiteral("gga"));
        w.settle();
        QWidget *previous = nullptr, *next = nullptr;
        for (QToolButton *button : w.bar.findChildren<QToolButton *>()) {
            if (button->arrowType() == Qt::UpArrow)
                previous = button;
            if (button->arrowType() == Qt::DownArrow)
                next = button;
        }
        QVERIFY(previous && next);
        const auto places = [&] {
            w.bar.layout()->activate(); // as the bar is next drawn
            return QList<QRect>{w.bar.TextEdit().geometry(), previous->geometry(), next->geometry(),
                                w.bar.MatchCase().geometry()};
        };
        const QList<QRect> before = places();
        for (const KeyPress &k : keys) {
            w.press(k.key, k.modifiers);
            w.settle();
        }
        QTRY_COMPARE(w.note(), note);
        QCOMPARE(places(), before);
        QTest::keyClick(&w.bar.TextEdit(), Qt::Key_X); // "No matches" moves nothing either
        QTRY_COMPARE(w.count(), QStringLiteral("No matches"));
        QCOMPARE(places(), before);
    }

    // Alt+M toggles Match case and the typing goes on in the field, as in a browser's find bar.
    void matchCaseByItsKeyLeavesTheFocusInTheField()
    {
        FindWindow w(kSentences);
        w.find(QStringLiteral("gg"));
        w.settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(w.bar.MatchCase().isChecked());
        QCOMPARE(QApplication::focusWidget(), &w.bar.TextEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
        QCOMPARE(w.bar.TextEdit().text(), QStringLiteral("gga"));
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("1 of 1"));
        QCOMPARE(w.selectedLine(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(!w.bar.MatchCase().isChecked());
        QCOMPARE(QApplication::focusWidget(), &w.bar.TextEdit());
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("1 of 3"));

        // Tab still reaches the box, and Space there toggles it.
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() != &w.bar.MatchCase(); ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &w.bar.MatchCase());
        QTest::keyClick(&w.bar.MatchCase(), Qt::Key_Space);
        QVERIFY(w.bar.MatchCase().isChecked());
    }

    // The find keys and the bar's buttons work from the view too, once the bar is closed.
    void findNextFromTheViewOpensTheBarAtTheNextMatch()
    {
        FindWindow w(kSentences);
        w.find(QStringLiteral("gga"));
        w.settle();
        w.press(Qt::Key_Escape);
        QVERIFY(!w.bar.isVisible());
        w.press(Qt::Key_F3);
        QTRY_COMPARE(w.selectedLine(), 2);
        QVERIFY(w.bar.isVisible());
        QCOMPARE(QApplication::focusWidget(), &w.view);
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("2 of 3"));
        w.press(Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE(w.selectedLine(), 0);
    }

    void matchCaseTakesOnlyTheSameLetters()
    {
        FindWindow w(kSentences);
        w.find(QStringLiteral("gga"));
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("1 of 3"));
        QTest::mouseClick(&w.bar.MatchCase(), Qt::LeftButton);
        QVERIFY(w.bar.MatchCase().isChecked());
        w.settle();
        QCOMPARE(w.selectedLine(), 2);
        QCOMPARE(w.count(), QStringLiteral("1 of 1"));
        QCOMPARE(w.note(), QString());
        QTest::keyClicks(&w.bar.TextEdit(), QStringLiteral("A")); // "ggaA"
        QTest::keyClick(&w.bar.TextEdit(), Qt::Key_Backspace);
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("1 of 1"));
        QTest::keyClick(&w.bar.TextEdit(), Qt::Key_M, Qt::AltModifier); // the box's access key
        QTRY_VERIFY(!w.bar.MatchCase().isChecked());
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("1 of 3"));
        QCOMPARE(w.selectedLine(), 0);
    }

    // Escape closes the bar and the view has its focus back with the match still selected.
    void escapeGivesTheViewTheMatchToCopy()
    {
        FindWindow w(kSentences);
        w.find(QStringLiteral("rmc,4"));
        QTRY_COMPARE(w.selected(), QStringLiteral("RMC,4"));
        w.press(Qt::Key_Escape);
        QVERIFY(!w.bar.isVisible());
        QCOMPARE(QApplication::focusWidget(), &w.view);
        QCOMPARE(w.selected(), QStringLiteral("RMC,4"));
        QGuiApplication::clipboard()->clear();
        w.press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("RMC,4"));

        // Opened again over that selection, the bar looks for it.
        w.f.form->FindAction().trigger();
        QCOMPARE(w.bar.TextEdit().text(), QStringLiteral("RMC,4"));
        QCOMPARE(w.bar.TextEdit().selectedText(), QStringLiteral("RMC,4"));
        w.settle();
        QCOMPARE(w.count(), QStringLiteral("1 of 1"));
        QCOMPARE(w.selectedLine(), 3);
    }

    // Every match in the lines on screen is marked; the others' paper stays plain, and so does
    // every line once the bar is closed, until it opens again.
    void marksTheMatchesOnScreen()
    {
        FindWindow w(kSentences);
        w.find(QStringLiteral("rmc"));
        w.settle();
        QTRY_VERIFY(w.view.Selection().from == w.view.Store().LineStart(1) + 3);
        const QColor paper = w.view.palette().color(QPalette::Base);
        const QColor selected = w.view.palette().color(QPalette::Highlight);
        const auto paperAt = [&](qint64 line, qint64 column) {
            const QRect cell = w.view.CellRect(w.view.Store().LineStart(line) + column);
            return w.view.viewport()->grab().toImage().pixelColor(cell.left(), cell.top());
        };
        QCOMPARE(paperAt(1, 4), selected);
        QTRY_VERIFY(paperAt(3, 4) != paper && paperAt(3, 4) != selected);
        QCOMPARE(paperAt(3, 1), paper);
        QCOMPARE(paperAt(2, 4), paper);
        w.press(Qt::Key_Escape);
        QTRY_COMPARE(paperAt(3, 4), paper);

        // Opened again by the next match's key, the bar marks the same matches again.
        w.press(Qt::Key_F3);
        QTRY_COMPARE(paperAt(3, 4), selected);
        QTRY_VERIFY(paperAt(1, 4) != paper && paperAt(1, 4) != selected);
    }

    // While the bar shows a match the view stays there; the lines still go into the view.
    void viewStaysAtTheMatchWhileLinesArrive()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 300; ++i)
            lines.push_back("$GPGSV," + std::to_string(i));
        FindWindow w(lines);
        w.view.SetSelection(w.view.Store().ByteSize(), w.view.Store().ByteSize());
        QTRY_VERIFY(!w.view.PictureDue());
        QVERIFY(w.view.Following());
        w.find(QStringLiteral("GSV,150"));
        QTRY_COMPARE(w.selectedLine(), 150);
        const qint64 first = w.view.FirstVisibleLine();
        QVERIFY(first <= 150 && 150 < first + w.view.LinesOnScreen());
        for (int i = 0; i < 200; ++i)
            w.f.form->ViewLines().Add("$GPGGA," + std::to_string(i));
        QTRY_VERIFY(!w.view.PictureDue());
        QCOMPARE(w.view.FirstVisibleLine(), first);
        QCOMPARE(w.view.Store().LineCount(), 501);
        QCOMPARE(w.selected(), QStringLiteral("GSV,150"));
    }

    // The match shown is among the newest lines and the operator clicks beside it, dropping
    // the selection: the view still holds while the bar is open, and follows once it closed.
    void viewHoldsWhileTheBarIsOpenEvenWithoutTheSelection()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 300; ++i)
            lines.push_back("$GPGSV," + std::to_string(i));
        FindWindow w(lines);
        w.find(QStringLiteral("GSV,299"));
        QTRY_COMPARE(w.selectedLine(), 299);
        QTRY_VERIFY(!w.view.PictureDue());
        QVERIFY(w.view.ScrolledToBottom());
        QTest::mouseClick(w.view.viewport(), Qt::LeftButton, {}, w.view.CellRect(w.view.Store().LineStart(299) + 2).center());
        QVERIFY(!w.view.HasSelection());
        const qint64 first = w.view.FirstVisibleLine();
        for (int i = 0; i < 50; ++i)
            w.f.form->ViewLines().Add("$GPGGA," + std::to_string(i));
        QTRY_VERIFY(!w.view.PictureDue());
        QCOMPARE(w.view.FirstVisibleLine(), first);

        w.f.form->FindBar().Close();
        QTest::keyClick(&w.view, Qt::Key_End, Qt::ControlModifier);
        w.f.form->ViewLines().Add("newest");
        QTRY_VERIFY(!w.view.PictureDue());
        QVERIFY(w.view.FirstVisibleLine() + w.view.LinesOnScreen() >= w.view.Store().LineCount());
    }
};

KX4_FORM_TEST_MAIN(FindTest)
#include "find_test.moc"
