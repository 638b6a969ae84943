// The window's line list over its real text view: bytes, capacity, following and drawing.

#include "formfixture.h"

#include "receiver/memorylines.h"

#include <QMenuBar>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <QScopeGuard>

#include <random>

#include <sys/mman.h>

using kx4::EOutOfResources;
using kx4::EWriteError;
using kx4::MemoryLines;
using kx4::TextView;
using kx4::ViewLines;
using kx4::kLogReserve;

namespace {

QByteArray everyByteButLineFeed()
{
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\n')
            bytes.append(char(b));
    return bytes;
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

bool lastLineOnScreen(const TextView &v)
{
    return v.FirstVisibleLine() + v.LinesOnScreen() >= v.Store().LineCount();
}

void addLines(ViewLines &lines, int count)
{
    for (int i = 0; i < count; ++i)
        lines.Add("line " + std::to_string(i));
}

// The screen has caught up with every line added, and drawn itself.
void caughtUp(TextView &v)
{
    QTRY_VERIFY(!v.PictureDue());
    v.viewport()->repaint();
}

// The scroll bars have caught up, so the operator takes hold of the lines there are.
void barsCaughtUp(TextView &v)
{
    QTRY_COMPARE(qint64(v.verticalScrollBar()->maximum()), std::max<qint64>(0, v.Store().LineCount() - v.LinesOnScreen()));
    QCOMPARE(qint64(v.verticalScrollBar()->value()), v.FirstVisibleLine());
}

QPalette darkPalette()
{
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x22, 0x24));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe1, 0xe2));
    dark.setColor(QPalette::Highlight, QColor(0x30, 0x50, 0x90));
    dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xfe, 0xfd));
    return dark;
}

// The paper, the text, the selected paper and the selected text as drawn. A new application
// palette reaches the widgets from the event loop.
void drawsPaletteColours(TextView &v, const QPalette &palette)
{
    QTRY_COMPARE(v.palette().color(QPalette::Base), palette.color(QPalette::Base));
    const QImage drawn = v.viewport()->grab().toImage();
    const QRect selected = v.CellRect(v.Selection().from + 1);
    const QRect plain = v.CellRect(v.Store().LineStart(1) + 1);
    QCOMPARE(drawn.pixelColor(selected.left(), selected.top()), palette.color(QPalette::Highlight));
    QCOMPARE(drawn.pixelColor(plain.left(), plain.top()), palette.color(QPalette::Base));
    QSet<QRgb> inSelection, outside;
    for (int x = selected.left(); x < selected.left() + 5 * selected.width(); ++x)
        for (int y = selected.top(); y <= selected.bottom(); ++y) {
            inSelection << drawn.pixel(x, y);
            outside << drawn.pixel(x, y + plain.top() - selected.top());
        }
    QVERIFY(inSelection.contains(palette.color(QPalette::HighlightedText).rgb()));
    QVERIFY(outside.contains(palette.color(QPalette::Text).rgb()));
}

void shown(FormFixture &f)
{
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
}

// Records the rectangles the view's viewport paints.
struct PaintedRows : QObject {
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

class ViewLinesTest : public QObject {
    Q_OBJECT
private slots:
    void keepsEveryByteOfALineExceptLineFeed()
    {
        FormFixture f;
        const QByteArray line = everyByteButLineFeed();
        f.form->ViewLines().Add(view(line));
        f.form->ViewLines().Add("");
        QCOMPARE(f.viewBytes(), line + "\r\n\r\n");
    }

    void typedLineWithoutEndGetsOneBeforeTheNextLine()
    {
        FormFixture f;
        shown(f);
        f.form->View().setFocus();
        QTest::keyClicks(&f.form->View(), QStringLiteral("typed"));
        QCOMPARE(f.viewBytes(), QByteArray("typed\r\n")); // saved as a whole line
        QCOMPARE(f.form->ViewLines().ByteSize(), 7);
        f.form->ViewLines().Add("next");
        QCOMPARE(f.viewBytes(), QByteArray("typed\r\nnext\r\n"));
    }

    void clearEmptiesTheView()
    {
        FormFixture f;
        f.form->ViewLines().Add("a");
        f.form->ViewLines().Clear();
        QCOMPARE(f.viewBytes(), QByteArray());
    }

    // What the operator's clear keeps for its undo counts against nothing: it goes as soon as
    // a line needs its room within the capacity, and with the next clear of either kind.
    // Three 12-byte lines are kept; one comes after the clear.
    void keptLinesGiveWayToTheLinesThatCome_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<std::function<void(ViewLines &)>>("after");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QByteArray>("undone");
        const QByteArray all("0123456789\r\n0123456789\r\n0123456789\r\nnew-456789\r\n");
        const auto nothing = std::function([](ViewLines &) {});
        QTest::newRow("room for both") << qint64(100) << nothing << true << all;
        // Each line costs its 12 bytes and 6 of line index.
        QTest::newRow("just room for both") << qint64(72) << nothing << true << all;
        QTest::newRow("a line needs the room") << qint64(71) << nothing << false << QByteArray("new-456789\r\n");
        QTest::newRow("an entry needs the room") << qint64(74) << std::function([](ViewLines &l) { l.AddEntry("entry"); })
                                                 << false << QByteArray("new-456789\r\nentry\r\n");
        QTest::newRow("the device's clear") << qint64(100) << std::function([](ViewLines &l) { l.Clear(); })
                                            << false << QByteArray();
        QTest::newRow("the operator's next clear") << qint64(100) << std::function([](ViewLines &l) {
            l.ClearKeeping();
            l.Add("last");
        }) << true << QByteArray("new-456789\r\nlast\r\n");
    }

    void keptLinesGiveWayToTheLinesThatCome()
    {
        QFETCH(qint64, capacity);
        QFETCH(std::function<void(ViewLines &)>, after);
        QFETCH(bool, restored);
        QFETCH(QByteArray, undone);
        FormFixture f(capacity);
        ViewLines &lines = f.form->ViewLines();
        for (int i = 0; i < 3; ++i)
            lines.Add("0123456789");
        lines.ClearKeeping();
        QVERIFY(lines.CanUndoClear());
        lines.Add("new-456789"); // taken, whatever is kept
        after(lines);
        QCOMPARE(lines.UndoClear(), restored);
        QCOMPARE(f.viewBytes(), undone);
        QVERIFY(!lines.CanUndoClear());
        QVERIFY(lines.ByteSize() <= capacity + kLogReserve);
    }

    // Scrolled up, by the scroll bar or with a selection, the view keeps still while lines
    // come in; back at the bottom it follows again.
    void followsNewestLineOnlyWhileAtTheBottom()
    {
        FormFixture f;
        shown(f);
        ViewLines &lines = f.form->ViewLines();
        TextView &v = f.form->View();
        addLines(lines, 200);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));

        barsCaughtUp(v);
        v.verticalScrollBar()->setValue(10); // the operator drags the slider up
        addLines(lines, 50);
        caughtUp(v);
        QCOMPARE(v.FirstVisibleLine(), 10);
        QVERIFY(!v.ScrolledToBottom());

        barsCaughtUp(v);
        v.verticalScrollBar()->setValue(v.verticalScrollBar()->maximum()); // and back down
        addLines(lines, 50);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));

        v.setFocus();
        QTest::keyClick(&v, Qt::Key_Up, Qt::ShiftModifier); // a selection holds the view
        const qint64 held = v.FirstVisibleLine();
        addLines(lines, 50);
        caughtUp(v);
        QCOMPARE(v.FirstVisibleLine(), held);
        QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier); // dropped at the end: following
        addLines(lines, 5);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));
    }

    // While following, a new line moves what is drawn up and only the new rows are painted.
    void paintsOnlyTheNewLinesWhileFollowing()
    {
        FormFixture f;
        shown(f);
        ViewLines &lines = f.form->ViewLines();
        TextView &v = f.form->View();
        addLines(lines, 300);
        caughtUp(v);
        PaintedRows rows;
        v.viewport()->installEventFilter(&rows);
        lines.Add("newest");
        QTRY_VERIFY(!rows.painted.isEmpty());
        QTRY_VERIFY(!v.PictureDue());
        QCoreApplication::processEvents();
        // The old last (empty) line, the newest and the part row at the bottom: not the view.
        QVERIFY(rows.painted.boundingRect().height() <= 3 * v.CellRect(0).height());
        QVERIFY(rows.painted.boundingRect().height() < v.viewport()->height() / 2);
        QVERIFY(lastLineOnScreen(v));
        const QImage drawn = v.viewport()->grab().toImage();
        const QRect newest = v.CellRect(v.Store().LineStart(300)).adjusted(0, 0, 6 * v.CellRect(0).width(), 0);
        bool inked = false; // the newest line is drawn where it belongs
        for (int x = newest.left(); x <= newest.right(); ++x)
            for (int y = newest.top(); y <= newest.bottom(); ++y)
                inked = inked || drawn.pixelColor(x, y) != v.palette().color(QPalette::Base);
        QVERIFY(inked);
    }

    // Minimised, the view paints nothing and runs no timer for the lines, which still gather;
    // shown again it is whole, the newest line on screen.
    void gathersWithoutPaintingWhileMinimised()
    {
        FormFixture f;
        shown(f);
        ViewLines &lines = f.form->ViewLines();
        TextView &v = f.form->View();
        addLines(lines, 10);
        caughtUp(v);
        barsCaughtUp(v);
        f.form->showMinimized();
        QTRY_VERIFY(f.form->isMinimized());
        // Whatever the platform does on minimising is over once what it posted is handled.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        PaintedRows rows;
        v.viewport()->installEventFilter(&rows);
        addLines(lines, 500);
        QVERIFY(!v.PictureDue());
        QTest::qWait(1000); // many pictures' time: none may come
        QVERIFY(rows.painted.isEmpty());
        QCOMPARE(v.Store().LineCount(), 511);
        f.form->showNormal();
        QTRY_VERIFY(!rows.painted.isEmpty());
        QVERIFY(lastLineOnScreen(v));
        QCOMPARE(qint64(v.verticalScrollBar()->value()), v.FirstVisibleLine());
    }

    void floodEndsOnScreenWithTheNewestLine()
    {
        FormFixture f;
        shown(f);
        ViewLines &lines = f.form->ViewLines();
        TextView &v = f.form->View();
        const std::string line(100, 'f');
        const long count = long(3 * 256 * 1024 / line.size());
        for (long i = 0; i < count; ++i)
            lines.Add(line);
        QTRY_VERIFY(!v.PictureDue());
        QCOMPARE(v.Store().LineCount(), count + 1);
        QVERIFY(lastLineOnScreen(v));
    }

    // Getting shorter, taller or zoomed is no scrolling by the operator: the view keeps
    // following the newest line, and keeps still while scrolled up.
    void followsWhateverTheSizeOrZoomUntilScrolledUp()
    {
        FormFixture f;
        shown(f);
        ViewLines &lines = f.form->ViewLines();
        TextView &v = f.form->View();
        addLines(lines, 200);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));

        const QSize size = f.form->size();
        const auto resized = [&](int height) {
            f.form->resize(size.width(), height);
            QTRY_COMPARE(f.form->centralWidget()->height(), height - f.form->menuBar()->height());
            caughtUp(v);
        };
        resized(size.height() / 2);
        QVERIFY(lastLineOnScreen(v));
        addLines(lines, 5);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));
        v.ZoomIn(6);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));
        addLines(lines, 5);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));
        resized(size.height());
        addLines(lines, 5);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));

        barsCaughtUp(v);
        v.verticalScrollBar()->setValue(10); // the operator scrolls up
        resized(size.height() / 2);
        v.ZoomOut(6);
        addLines(lines, 5);
        caughtUp(v);
        QCOMPARE(v.FirstVisibleLine(), 10);

        v.setFocus();
        QTest::keyClick(&v, Qt::Key_End, Qt::ControlModifier); // and back to the bottom
        addLines(lines, 5);
        caughtUp(v);
        QVERIFY(lastLineOnScreen(v));
    }

    // A line is never longer than 204 bytes: the view scrolls that far and no further.
    void scrollsSidewaysOver204Characters()
    {
        FormFixture f;
        shown(f);
        TextView &v = f.form->View();
        const std::string longest(204, 'M');
        f.form->ViewLines().Add(longest);
        for (const int zoom : {0, 5}) {
            v.ZoomTo(zoom);
            caughtUp(v);
            QTRY_VERIFY(v.horizontalScrollBar()->isVisible());
            v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->maximum());
            const int end = v.CellRect(qint64(longest.size())).left();
            const int cell = v.CellRect(0).width();
            QVERIFY2(end <= v.viewport()->width(), qPrintable(QString::number(end)));
            QVERIFY2(end >= v.viewport()->width() - 2 * cell, qPrintable(QString::number(end)));
        }
    }

    // A line the view has no memory for (here one of 16 TiB, more than any machine has, over
    // address space reserved without memory behind it and never read) is refused as a full
    // view refuses one: reported once, reception goes on, a clear reports the next one again.
    void aLineWithoutMemoryIsRefusedAsAFullViewRefusesIt()
    {
        FormFixture f(MemoryLines::kUnlimited);
        ViewLines &lines = f.form->ViewLines();
        const std::size_t size = std::size_t(1) << 44;
        void *reserved = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        QVERIFY2(reserved != MAP_FAILED, "no 16 TiB of address space to reserve");
        const auto unmap = qScopeGuard([&] { munmap(reserved, size); });
        const std::string_view unheld(static_cast<const char *>(reserved), size);
        lines.Add("before");
        try {
            lines.Add(unheld);
            QFAIL("no report");
        } catch (const EOutOfResources &e) {
            QCOMPARE(QString::fromStdString(e.Message()), QStringLiteral("RichEdit line insertion error"));
        }
        lines.Add(unheld); // silent now
        lines.Add("after");
        lines.AddEntry(unheld); // an entry without memory is dropped
        QCOMPARE(f.viewLines(), (QStringList{"before", "after"}));
        lines.Clear();
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, lines.Add(unheld));
    }

    // Under a dark desktop theme, whether it was there at the start or chosen while running.
    void takesItsColoursFromTheApplicationPalette_data()
    {
        QTest::addColumn<bool>("darkAtStart");
        QTest::newRow("at start") << true;
        QTest::newRow("while running") << false;
    }

    void takesItsColoursFromTheApplicationPalette()
    {
        QFETCH(bool, darkAtStart);
        const QPalette original = QApplication::palette();
        if (darkAtStart)
            QApplication::setPalette(darkPalette());
        {
            FormFixture f;
            shown(f);
            TextView &v = f.form->View();
            f.form->ViewLines().Add("MMMMMMMMMM");
            f.form->ViewLines().Add("MMMMMMMMMM");
            v.SetSelection(0, 8);
            caughtUp(v);
            if (!darkAtStart)
                QApplication::setPalette(darkPalette());
            drawsPaletteColours(v, darkPalette());
            QApplication::setPalette(original);
            drawsPaletteColours(v, original);
        }
        QApplication::setPalette(original);
    }

    // The capacity bounds what the lines cost in memory, each line's index entry (6 bytes:
    // its start and stamp) with its bytes, so a view of short lines holds fewer bytes than
    // one of long lines, and none holds more than its capacity costs.
    void holdsAsManyLinesAsTheirBytesAndIndexFit_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("lines");
        // A capacity of 1,000: 8, 9, 18, 108 and 212 bytes a line.
        QTest::newRow("empty lines") << 0 << 125;
        QTest::newRow("1 byte") << 1 << 111;
        QTest::newRow("10 bytes") << 10 << 55;
        QTest::newRow("100 bytes") << 100 << 9;
        QTest::newRow("204 bytes") << 204 << 4;
    }

    void holdsAsManyLinesAsTheirBytesAndIndexFit()
    {
        QFETCH(int, length);
        QFETCH(int, lines);
        FormFixture f(1000);
        const std::string line(std::size_t(length), 'x');
        int taken = 0;
        for (; taken <= lines; ++taken) {
            try {
                f.form->ViewLines().Add(line);
            } catch (const EOutOfResources &) {
                break;
            }
        }
        QCOMPARE(taken, lines);
        QCOMPARE(f.form->ViewLines().ByteSize(), qint64(lines) * (length + 2));
        QVERIFY(f.form->View().Store().Footprint() <= 1000);
    }

    // Random walks of lines, entries and clears on small capacities: the view takes, refuses
    // and reports exactly as the in-memory view does, both by the one capacity policy
    // (tests/receiver/viewcapacity_test.cpp has its cases as a table).
    void refusesAndTakesAsTheInMemoryViewDoes()
    {
        std::mt19937 random(20090305);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<std::size_t> length(0, 30);
        std::uniform_int_distribution<qint64> capacity(20, 400);
        for (int trial = 0; trial < 40; ++trial) {
            const qint64 bytes = capacity(random);
            FormFixture f(bytes);
            MemoryLines model(bytes, 6); // a line's start and stamp in the view's index
            for (int step = 0; step < 60; ++step) {
                const std::string line(length(random), char('a' + step % 26));
                const int kind = percent(random);
                bool viewThrew = false, modelThrew = false;
                if (kind < 70) {
                    try { f.form->ViewLines().Add(line); } catch (const EOutOfResources &) { viewThrew = true; }
                    try { model.Add(line); } catch (const EOutOfResources &) { modelThrew = true; }
                } else if (kind < 95) {
                    f.form->ViewLines().AddEntry(line);
                    model.AddEntry(line);
                } else {
                    f.form->ViewLines().Clear();
                    model.Clear();
                }
                QCOMPARE(viewThrew, modelThrew);
                QCOMPARE(f.viewBytes().toStdString(), model.Bytes());
                QCOMPARE(f.form->ViewLines().ByteSize(), model.ByteSize());
            }
        }
    }

    void saveIntoARefusingDeviceFails()
    {
        FormFixture f;
        f.form->ViewLines().Add("a");
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(EWriteError, f.form->ViewLines().SaveToStream(readOnly));
    }
};

KX4_FORM_TEST_MAIN(ViewLinesTest)
#include "viewlines_test.moc"
