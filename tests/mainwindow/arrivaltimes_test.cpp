// View -> Show Arrival Times: a margin beside the text with the time each received line's line
// feed was read, from the window's clock; empty for the program's own lines and what the
// operator typed or pasted; no part of what is copied or saved. Over a real pseudo-terminal,
// the window shown on the offscreen platform.

#include "formfixture.h"

#include "tests/support/pty.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using kx4::RecordFormat;
using kx4::TForm1;
using kx4::TextView;

namespace {

QDateTime at(int h, int m, int s, int ms)
{
    return QDateTime(QDate(2026, 12, 17), QTime(h, m, s, ms)); // local time, as the margin shows it
}

// A shown window connected to a fresh pseudo-terminal.
struct Connected {
    Pty pty;
    FormFixture f;
    Connected()
    {
        f.usePort(pty.SlavePath());
        f.form->show();
        if (!QTest::qWaitForWindowExposed(f.form.get()))
            qFatal("the window was never shown");
        f.form->ConnectAction().trigger();
    }
    TextView &view() { return f.form->View(); }
    // The device sends `bytes` at `when` and the view holds `line` as its last line.
    bool send(const QDateTime &when, const QByteArray &bytes, const QString &line)
    {
        f.clock.Set(when);
        return pty.Write(bytes) && QTest::qWaitFor([&] { return f.viewLines().value(f.viewLines().size() - 1) == line; });
    }
    QStringList margins()
    {
        QStringList shown;
        for (qint64 line = 0; line + 1 < view().Store().LineCount(); ++line)
            shown << view().MarginTextAt(line);
        return shown;
    }
};

// The operator opens View with the mouse and chooses the item.
void chooseShowArrivalTimes(TForm1 &form)
{
    QMenuBar *bar = form.menuBar();
    QAction *view = nullptr;
    for (QAction *a : bar->actions())
        if (a->text() == QStringLiteral("&View"))
            view = a;
    QVERIFY(view && view->menu());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(view).center());
    QMenu &menu = *view->menu();
    QTRY_VERIFY(menu.isVisible());
    QAction *item = menu.actions().last();
    QCOMPARE(item, &form.ArrivalTimesAction());
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
    QTRY_VERIFY(!menu.isVisible());
}

// The margin's width: where the text begins, less its two pixels of padding.
int marginWidth(TextView &v)
{
    return v.CellRect(v.Store().LineStart(v.FirstVisibleLine())).left() + v.horizontalScrollBar()->value() - 2;
}

// The margin as rendered now from the view's state.
QImage renderedMargin(TextView &v)
{
    return v.viewport()->grab(QRect(0, 0, marginWidth(v), v.viewport()->height())).toImage().convertToFormat(QImage::Format_RGB32);
}

// The margin as the window's pixels hold it: moved up and painted in parts while following.
QImage screenMargin(TForm1 &form, TextView &v)
{
    const QPoint origin = v.viewport()->mapTo(&form, QPoint(0, 0));
    return form.screen()
        ->grabWindow(form.winId(), origin.x(), origin.y(), marginWidth(v), v.viewport()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether anything is drawn in the margin beside `line` (on screen): more than its paper.
bool marginInked(TextView &v, qint64 line)
{
    const QImage drawn = v.viewport()->grab().toImage();
    const QRect cell = v.CellRect(v.Store().LineStart(line));
    if (cell.top() < 0 || cell.bottom() >= drawn.height())
        qFatal("line %lld is not on screen", qlonglong(line));
    const QColor paper = drawn.pixelColor(0, cell.top());
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = 0; x < cell.left() - 2; ++x) // the text begins two pixels after the margin
            if (drawn.pixelColor(x, y) != paper)
                return true;
    return false;
}

} // namespace

class ArrivalTimesTest : public QObject {
    Q_OBJECT
private slots:
    void offAtStartAndToggledByTheMenu()
    {
        Connected c;
        QAction &item = c.f.form->ArrivalTimesAction();
        QCOMPARE(item.text(), QStringLiteral("&Show Arrival Times"));
        QVERIFY(item.isCheckable());
        QVERIFY(!item.isChecked());
        QVERIFY(c.send(at(10, 11, 12, 345), "first\r\n", "first"));
        const int plainLeft = c.view().CellRect(0).left();
        QCOMPARE(c.view().MarginTextAt(0), QString());
        QVERIFY(!marginInked(c.view(), 0));

        chooseShowArrivalTimes(*c.f.form);
        QVERIFY(item.isChecked());
        QCOMPARE(c.view().MarginTextAt(0), QStringLiteral("10:11:12.345"));
        QVERIFY(marginInked(c.view(), 0));
        QVERIFY(c.view().CellRect(0).left() >= plainLeft + 12 * c.view().CellRect(0).width() - 12);

        chooseShowArrivalTimes(*c.f.form);
        QVERIFY(!item.isChecked());
        QCOMPARE(c.view().CellRect(0).left(), plainLeft);
        QCOMPARE(c.view().MarginTextAt(0), QString());

        c.f.form->ShowArrivalTimes(true); // as --arrival-times does
        QVERIFY(item.isChecked());
        QCOMPARE(c.view().MarginTextAt(0), QStringLiteral("10:11:12.345"));
    }

    // Each received line shows when its line feed was read, also when its start came earlier;
    // a report's confirmation, a log entry and the operator's lines show nothing.
    void receivedLinesShowTheirTimesOthersNothing()
    {
        Connected c;
        c.f.form->ArrivalTimesAction().trigger();
        const QString record = c.f.dir.filePath(QStringLiteral("drive.log"));
        c.f.form->StartRecording(record, RecordFormat::Raw); // tells when the program has read a batch
        QVERIFY(c.send(at(10, 11, 12, 345), "first\r\n", "first"));
        QVERIFY(c.send(at(10, 11, 13, 7), "second\r\n***\r\n", "file: Report17-12-2026_10-11-13.csv saved."));
        c.f.clock.Set(at(10, 11, 14, 0));
        QVERIFY(c.pty.Write("spl"));
        QTRY_VERIFY(contentOf(record).endsWith("spl"));
        QVERIFY(c.send(at(10, 11, 15, 999), "it\r\n", "split"));
        c.f.form->StartRecording(QStringLiteral("/nonexistent/folder/drive.log"), RecordFormat::Raw);
        QTRY_VERIFY(c.f.viewLines().last().startsWith(QStringLiteral("Recording to /nonexistent/folder/drive.log")));

        c.view().setFocus();
        QTest::keyClick(&c.view(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&c.view(), QStringLiteral("typed"));
        QVERIFY(c.send(at(10, 11, 16, 500), "after typed\r\n", "after typed"));
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted\n"));
        QTest::keyClick(&c.view(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&c.view(), Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(c.f.viewLines().mid(0, 6),
                 (QStringList{"pasted", "first", "second", "", "file: Report17-12-2026_10-11-13.csv saved.", "split"}));
        QCOMPARE(c.f.viewLines().mid(9), (QStringList{"typed", "after typed"}));
        QCOMPARE(c.margins(), (QStringList{"", "10:11:12.345", "10:11:13.007", "", "", "10:11:15.999", "", "", "", "",
                                           "10:11:16.500"}));
        QTRY_VERIFY(!c.view().PictureDue());
        QVERIFY(!marginInked(c.view(), 0));
        QVERIFY(marginInked(c.view(), 1));
        QVERIFY(!marginInked(c.view(), 3));
        QVERIFY(!marginInked(c.view(), 9));
        QVERIFY(marginInked(c.view(), 10));
    }

    // What is copied, saved and reported holds the lines alone, as with the margin off.
    void copyingAndSavingLeaveTheMarginOut()
    {
        Connected c;
        c.f.form->ArrivalTimesAction().trigger();
        QVERIFY(c.send(at(10, 11, 12, 345), "first\r\n", "first"));
        QVERIFY(c.send(at(10, 11, 13, 7), "second\r\n", "second"));
        c.view().setFocus();
        QTest::keyClick(&c.view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&c.view(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first\nsecond\n")); // the platform's line ends
        QCOMPARE(c.f.viewBytes(), QByteArray("first\r\nsecond\r\n"));
        QTest::keyClick(&c.view(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(c.pty.Write("***\r\n"));
        QTRY_COMPARE(c.f.opener.requests.size(), std::size_t(1));
        QCOMPARE(contentOf(c.f.dir.filePath(QStringLiteral("Report17-12-2026_10-11-13.csv"))),
                 QByteArray("first\r\nsecond\r\n"));
    }

    // While the view follows, the drawn pixels move up and only new rows are painted: the margin
    // on screen must be what a whole repaint draws, zoomed and scrolled sideways too.
    void theMarginOnScreenFollowsZoomsAndStaysWhenScrolledSideways()
    {
        Connected c;
        c.f.form->ArrivalTimesAction().trigger();
        TextView &v = c.view();
        const auto feed = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const QByteArray line = "line " + QByteArray::number(i);
                if (!c.send(at(10, 0, i / 10, i % 10 * 100), line + "\r\n", QString::fromLatin1(line)))
                    return false;
            }
            return true;
        };
        QVERIFY(feed(0, 60));
        QTRY_VERIFY(v.FirstVisibleLine() > 0 && !v.PictureDue());
        QTRY_COMPARE(screenMargin(*c.f.form, v), renderedMargin(v));
        QCOMPARE(v.MarginTextAt(59), QStringLiteral("10:00:05.900"));

        const int narrow = v.CellRect(0).left();
        v.setFocus();
        QTest::keyClick(&v, Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(&v, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(v.CellRect(v.Store().LineStart(v.FirstVisibleLine())).left() > narrow);
        QVERIFY(feed(60, 80));
        QTRY_COMPARE(screenMargin(*c.f.form, v), renderedMargin(v));
        QVERIFY(marginInked(v, 79));

        // The view scrolls sideways only over a line wider than it.
        QVERIFY(c.send(at(10, 0, 9, 0), QByteArray(200, 'w') + "\r\n", QString(200, QLatin1Char('w'))));
        QTRY_VERIFY(v.horizontalScrollBar()->isVisible() && !v.PictureDue());
        const QImage before = renderedMargin(v);
        v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->maximum());
        QVERIFY(v.horizontalScrollBar()->value() > 0);
        QTRY_COMPARE(screenMargin(*c.f.form, v), before);
    }
};

KX4_FORM_TEST_MAIN(ArrivalTimesTest)
#include "arrivaltimes_test.moc"
