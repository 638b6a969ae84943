// A selection stays put in the window's view: while the operator drags one, or once one is
// there, arriving lines do not scroll the view away from it; back at the bottom it follows.

#include "formfixture.h"

#include <QTest>

#include <functional>

using kx4::TextView;
using kx4::ViewLines;

namespace {

using Select = std::function<void(TextView &)>;

QPoint cellOf(const TextView &v, qint64 lineOnScreen, qint64 column)
{
    return v.CellRect(v.Store().LineStart(v.FirstVisibleLine() + lineOnScreen) + column).center();
}

// Numbering restarts at 0 on each call, so lines from separate calls repeat their text.
void addLines(ViewLines &lines, int count)
{
    for (int i = 0; i < count; ++i)
        lines.Add("$GPGGA,arriving," + std::to_string(i));
}

// True once the view reaches the last stored line: with 301 lines and 40 rows on screen, any first
// visible line of 261 or more.
bool newestOnScreen(const TextView &v)
{
    return v.FirstVisibleLine() + v.LinesOnScreen() >= v.Store().LineCount();
}

} // namespace

class SelectionHoldTest : public QObject {
    Q_OBJECT
private slots:
    // Each row makes a selection its own way on a view that is following; stillDragging marks the
    // rows whose button is still down when the new lines arrive.
    void arrivingLinesLeaveTheSelectionOnScreen_data()
    {
        QTest::addColumn<Select>("select");
        QTest::addColumn<bool>("stillDragging"); // the button is let go only after the lines came
        // Press at row 2, column 3 and move to row 5, column 8 without letting go.
        QTest::newRow("a drag under way") << Select([](TextView &v) {
            QTest::mousePress(v.viewport(), Qt::LeftButton, {}, cellOf(v, 2, 3));
            QTest::mouseMove(v.viewport(), cellOf(v, 5, 8));
        }) << true;
        QTest::newRow("a drag let go") << Select([](TextView &v) {
            QTest::mousePress(v.viewport(), Qt::LeftButton, {}, cellOf(v, 2, 3));
            QTest::mouseMove(v.viewport(), cellOf(v, 5, 8));
            QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, cellOf(v, 5, 8));
        }) << false;
        QTest::newRow("a drag in the newest line") << Select([](TextView &v) {
            const qint64 last = v.LinesOnScreen() - 2; // the line before the empty last one
            QTest::mousePress(v.viewport(), Qt::LeftButton, {}, cellOf(v, last, 1));
            QTest::mouseMove(v.viewport(), cellOf(v, last, 6));
        }) << true;
        // Starts from the caret, which Ctrl+End left at the end, and goes one line up and one
        // character left.
        QTest::newRow("Shift with the caret keys") << Select([](TextView &v) {
            QTest::keyClick(&v, Qt::Key_Up, Qt::ShiftModifier);
            QTest::keyClick(&v, Qt::Key_Left, Qt::ShiftModifier);
        }) << false;
        QTest::newRow("a word double-clicked") << Select([](TextView &v) {
            QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, cellOf(v, 4, 2));
        }) << false;
        // Selects everything, so the held selection reaches the newest line.
        QTest::newRow("Ctrl+A") << Select([](TextView &v) { QTest::keyClick(&v, Qt::Key_A, Qt::ControlModifier); })
                                << false;
    }

    void arrivingLinesLeaveTheSelectionOnScreen()
    {
        QFETCH(Select, select);
        QFETCH(bool, stillDragging);
        FormFixture f;
        TextView &v = f.form->View();
        ViewLines &lines = f.form->ViewLines();
        f.form->show();
        // The view must have its real size before rows on screen and cell positions mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        v.setFocus();
        addLines(lines, 200);
        QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(!v.PictureDue());
        // Following at the start, so a view that keeps still afterwards does so because of the
        // selection alone.
        QVERIFY(v.Following() && newestOnScreen(v));

        select(v);
        QVERIFY(v.HasSelection());
        const qint64 first = v.FirstVisibleLine();
        const TextView::Range selected = v.Selection();
        addLines(lines, 100);
        QTRY_VERIFY(!v.PictureDue());
        // Checked before a pending drag ends and again after it, so neither the arriving lines nor
        // the release may move the view.
        QCOMPARE(v.FirstVisibleLine(), first);
        // The release lands just inside the caret's cell, where the drag stopped, so it ends the
        // drag without changing what is selected.
        if (stillDragging)
            QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, v.CellRect(v.Caret()).topLeft() + QPoint(1, 2));
        // Lines arrive only at the end, so the selection's offsets do not shift.
        QCOMPARE(v.Selection().from, selected.from);
        QCOMPARE(v.Selection().to, selected.to);
        QCOMPARE(v.FirstVisibleLine(), first);
        // 200 + 100 lines, plus the empty line after the last line end.
        QCOMPARE(v.Store().LineCount(), 301);

        // Back at the bottom (the selection dropped there), the view follows again.
        QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier);
        addLines(lines, 20);
        QTRY_VERIFY(!v.PictureDue());
        QVERIFY(newestOnScreen(v));
        QVERIFY(v.Following());
    }
};

KX4_FORM_TEST_MAIN(SelectionHoldTest)
#include "selectionhold_test.moc"
