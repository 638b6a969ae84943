// The view's rows drawn into an image, without a window: each row at its y, the selection and
// found matches behind the right cells, the selected bytes in their own colour, the caret, and
// a margin that shows each line's text right-aligned before the text.

#include "textview/markcolour.h"
#include "textview/rowpainter.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using kx4::TextStore;
using kx4::kNoStamp;

namespace {

QFont testFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(16); // stems of several pixels: some pixels take the pen's colour whole
    return font;
}

QPalette testColours()
{
    QPalette colours;
    colours.setColor(QPalette::Base, QColor(255, 255, 255));
    colours.setColor(QPalette::Text, QColor(0, 0, 0));
    colours.setColor(QPalette::Highlight, QColor(0, 0, 200));
    colours.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
    colours.setColor(QPalette::Window, QColor(200, 200, 200));
    colours.setColor(QPalette::PlaceholderText, QColor(200, 0, 0));
    return colours;
}

// A store, its painter and the picture of `rows` rows.
struct Rows {
    TextStore store{16};
    kx4::RowPainter painter{store};
    QPalette colours = testColours();

    explicit Rows(const std::vector<std::pair<std::string, qint64>> &lines)
    {
        for (const auto &[bytes, stamp] : lines)
            if (!store.AppendLine(bytes, stamp))
                qFatal("no memory for a line");
        painter.SetFont(testFont());
    }
    int height() const { return painter.Cells().LineHeight(); }
    QImage paint(const kx4::RowPainter::Frame &frame, int rows)
    {
        QImage image(frame.width, rows * height(), QImage::Format_RGB32);
        image.fill(QColor(0, 255, 0)); // nothing of the palette: every pixel must be painted
        QPainter p(&image);
        painter.Paint(p, colours, frame, image.rect());
        return image;
    }
    // The pixels of cell `column` in row `row`, a pixel in from its sides.
    QRect cell(int row, qint64 column, int xOffset = 0) const
    {
        const qreal w = painter.Cells().CellWidth();
        const qreal left = painter.TextLeft(xOffset) + qreal(column) * w;
        return QRect(int(std::ceil(left)) + 1, row * height() + 1, int(w) - 2, height() - 2);
    }
};

QSet<QRgb> coloursIn(const QImage &image, const QRect &area)
{
    QSet<QRgb> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found.insert(image.pixel(x, y));
    return found;
}

QRgb rgb(const QPalette &colours, QPalette::ColorRole role)
{
    return colours.color(role).rgb();
}

kx4::RowPainter::Frame frameOf(int width, qint64 firstLine = 0)
{
    kx4::RowPainter::Frame frame;
    frame.firstLine = firstLine;
    frame.width = width;
    return frame;
}

} // namespace

class RowPainterTest : public QObject {
    Q_OBJECT
private slots:
    // Line l is drawn in row l - firstLine, wholly inside it; rows after the last line are paper.
    void eachLineInItsRow_data()
    {
        QTest::addColumn<qint64>("firstLine");
        QTest::addColumn<QList<bool>>("inked"); // per row
        QTest::newRow("from the top") << qint64(0) << QList<bool>{true, false, true, false};
        QTest::newRow("scrolled a line") << qint64(1) << QList<bool>{false, true, false, false};
    }
    void eachLineInItsRow()
    {
        QFETCH(qint64, firstLine);
        QFETCH(QList<bool>, inked);
        Rows r({{"HHHH", kNoStamp}, {"", kNoStamp}, {"HHHH", kNoStamp}});
        const QImage image = r.paint(frameOf(300, firstLine), int(inked.size()));
        for (int row = 0; row < inked.size(); ++row) {
            const QSet<QRgb> found = coloursIn(image, QRect(0, row * r.height(), image.width(), r.height()));
            QCOMPARE(found.contains(rgb(r.colours, QPalette::Text)), inked[row]);
            QVERIFY(found.contains(rgb(r.colours, QPalette::Base)));
            QVERIFY(!found.contains(QColor(0, 255, 0).rgb()));
        }
    }

    // The selection's cells are Highlight with its bytes in HighlightedText; a found match's cells
    // take the marks' colour (its contrast is the match marks' test's); the cells beside them
    // stay Base.
    void selectionAndMatchesColourTheirCells()
    {
        Rows r({{"H    H", kNoStamp}, {"H    H", kNoStamp}, {"HH", kNoStamp}});
        const qint64 second = r.store.LineStart(1), third = r.store.LineStart(2);
        QVERIFY(r.painter.SetHighlights({{second + 1, second + 3}}));
        QVERIFY(!r.painter.SetHighlights({{second + 1, second + 3}})); // the same again
        kx4::RowPainter::Frame frame = frameOf(300);
        frame.selection = {1, 3};
        QImage image = r.paint(frame, 3);
        const QColor h = r.colours.color(QPalette::Highlight), b = r.colours.color(QPalette::Base);
        const QSet<QRgb> highlight{h.rgb()}, base{b.rgb()};
        const QSet<QRgb> mark{kx4::MatchMarkColour(r.colours).rgb()};
        QCOMPARE(coloursIn(image, r.cell(0, 1)), highlight);
        QCOMPARE(coloursIn(image, r.cell(0, 2)), highlight);
        QCOMPARE(coloursIn(image, r.cell(0, 3)), base);
        QCOMPARE(coloursIn(image, r.cell(1, 1)), mark);
        QCOMPARE(coloursIn(image, r.cell(1, 2)), mark);
        QCOMPARE(coloursIn(image, r.cell(1, 3)), base);

        frame.selection = {third, third + 1};
        image = r.paint(frame, 3);
        const QSet<QRgb> selectedByte = coloursIn(image, r.cell(2, 0)), plainByte = coloursIn(image, r.cell(2, 1));
        QVERIFY(selectedByte.contains(rgb(r.colours, QPalette::HighlightedText)));
        QVERIFY(!selectedByte.contains(rgb(r.colours, QPalette::Text)));
        QVERIFY(plainByte.contains(rgb(r.colours, QPalette::Text)));
        QVERIFY(!plainByte.contains(rgb(r.colours, QPalette::HighlightedText)));
    }

    // A shown caret is a line of Text before its cell, in its row only.
    void caretIsDrawnWhenShown()
    {
        Rows r({{"H    H", kNoStamp}, {"H    H", kNoStamp}});
        kx4::RowPainter::Frame frame = frameOf(300);
        frame.caret = r.store.LineStart(1) + 2;
        const QRect before = r.cell(1, 2).adjusted(-3, 0, -r.cell(1, 2).width() + 1, 0);
        const QRect sameColumnAbove = before.translated(0, -r.height());
        QVERIFY(!coloursIn(r.paint(frame, 2), before).contains(rgb(r.colours, QPalette::Text)));
        frame.caretShown = true;
        const QImage image = r.paint(frame, 2);
        QVERIFY(coloursIn(image, before).contains(rgb(r.colours, QPalette::Text)));
        QVERIFY(!coloursIn(image, sameColumnAbove).contains(rgb(r.colours, QPalette::Text)));
    }

    // The margin shows each line's text right-aligned in its cells, drawn cell by cell, before
    // the text; a line with an empty text has a bare margin.
    void marginShowsEachLinesText()
    {
        const qint64 a = 1'000, b = 2'000;
        Rows r({{"H", a}, {"H", a}, {"H", b}, {"H", kNoStamp}});
        QList<QPair<qint64, qint64>> asked;
        r.painter.SetMargin(6, [&](qint64 line, qint64 stamp) {
            asked.append({line, stamp});
            return stamp == kNoStamp ? QString() : stamp == a ? QStringLiteral("12:34") : QStringLiteral("12:35");
        });
        QCOMPARE(r.painter.MarginTextAt(2), QStringLiteral("12:35"));
        const int margin = r.painter.MarginWidth();
        const qreal w = r.painter.Cells().CellWidth();
        QVERIFY(margin >= int(6 * w));
        const QImage image = r.paint(frameOf(300), 5);
        QVERIFY(asked.contains(QPair<qint64, qint64>(0, a)));
        QVERIFY(asked.contains(QPair<qint64, qint64>(3, kNoStamp)));

        const auto band = [&](int row) { return image.copy(0, row * r.height(), margin, r.height()); };
        QCOMPARE(band(0), band(1)); // the same text, the same pixels
        QVERIFY(band(0) != band(2));
        const QSet<QRgb> window{rgb(r.colours, QPalette::Window)};
        const int firstInkCell = int(std::ceil(margin - 2 - 5 * w)); // five cells end at the margin's pad
        QCOMPARE(coloursIn(image, QRect(0, 0, firstInkCell - 1, r.height())), window); // the sixth cell is empty
        QVERIFY(coloursIn(image, QRect(firstInkCell, 0, margin - firstInkCell, r.height()))
                    .contains(rgb(r.colours, QPalette::PlaceholderText)));
        const QImage diff = band(0);
        const QImage other = band(2);
        for (int y = 0; y < diff.height(); ++y) // only the last cell differs: "4" against "5"
            for (int x = 0; x < int(margin - 2 - w); ++x)
                QCOMPARE(diff.pixel(x, y), other.pixel(x, y));
        QCOMPARE(coloursIn(image, QRect(0, 3 * r.height(), margin, r.height())), window);
        QCOMPARE(coloursIn(image, QRect(0, 4 * r.height(), margin, r.height())), window); // after the last line
        QVERIFY(coloursIn(image, r.cell(0, 0)).contains(rgb(r.colours, QPalette::Text)));
        QVERIFY(r.cell(0, 0).left() > margin);
    }

    // Each control byte's box holds its own letters or hex digits, in the control colour: two
    // control bytes never look alike, nor like a character, and a selected one takes the
    // selection's text colour.
    void controlBytesAreToldApart()
    {
        const std::string line = std::string("\x1b\x09\x0d\x00\x7f\x85\x86", 7) + "AE";
        Rows r({{line, kNoStamp}, {line, kNoStamp}});
        QCOMPARE(r.painter.Cells().BoxText(0x1b), std::string_view("EC"));
        QCOMPARE(r.painter.Cells().BoxText(0x09), std::string_view("HT"));
        QCOMPARE(r.painter.Cells().BoxText(0x00), std::string_view("NU"));
        QCOMPARE(r.painter.Cells().BoxText(0x7f), std::string_view("DT"));
        QCOMPARE(r.painter.Cells().BoxText(0x85), std::string_view("85"));
        QCOMPARE(r.painter.Cells().BoxText('A'), std::string_view());
        kx4::RowPainter::Frame frame = frameOf(400);
        frame.selection = {r.store.LineStart(1), r.store.LineStart(1) + 1};
        const QImage image = r.paint(frame, 2);
        const auto cellImage = [&](int row, qint64 column) { return image.copy(r.cell(row, column)); };
        for (qint64 a = 0; a < qint64(line.size()); ++a)
            for (qint64 b = a + 1; b < qint64(line.size()); ++b)
                QVERIFY2(cellImage(0, a) != cellImage(0, b), qPrintable(QStringLiteral("cells %1 and %2").arg(a).arg(b)));
        const QRgb control = kx4::ControlByteColour(r.colours).rgb();
        for (qint64 column = 0; column < 7; ++column) {
            const QSet<QRgb> found = coloursIn(image, r.cell(0, column));
            QVERIFY2(found.contains(control), qPrintable(QString::number(column)));
            QVERIFY(!found.contains(rgb(r.colours, QPalette::Text)));
        }
        QVERIFY(!coloursIn(image, r.cell(0, 7)).contains(control));
        const QSet<QRgb> selected = coloursIn(image, r.cell(1, 0));
        QVERIFY(selected.contains(rgb(r.colours, QPalette::HighlightedText)));
        QVERIFY(!selected.contains(control));
    }

    // The control colour reads as small text on the paper (4.5:1), light and dark, and is a
    // colour of its own beside the text and the find's marks.
    void controlColourStandsOnThePaper_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("highlight");
        QTest::newRow("light") << QColor(255, 255, 255) << QColor(0, 0, 0) << QColor(0x30, 0x8c, 0xc6);
        QTest::newRow("light, grey selection") << QColor(0xf0, 0xf0, 0xf0) << QColor(0x20, 0x20, 0x20) << QColor(0xa0, 0xa0, 0xa0);
        QTest::newRow("dark") << QColor(0x20, 0x22, 0x24) << QColor(0xe0, 0xe1, 0xe2) << QColor(0x30, 0x50, 0x90);
        QTest::newRow("dark, grey selection") << QColor(0x1e, 0x1e, 0x1e) << QColor(0xd4, 0xd4, 0xd4) << QColor(0x60, 0x60, 0x60);
    }
    void controlColourStandsOnThePaper()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QFETCH(QColor, highlight);
        QPalette colours;
        colours.setColor(QPalette::Base, base);
        colours.setColor(QPalette::Text, text);
        colours.setColor(QPalette::Highlight, highlight);
        const QColor control = kx4::ControlByteColour(colours);
        QVERIFY2(kx4::ContrastRatio(control, base) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2: %3:1").arg(control.name(), base.name()).arg(kx4::ContrastRatio(control, base))));
        QVERIFY2(control.toHsv().hsvSaturation() >= 100, qPrintable(control.name())); // not grey as the text
        const int hues = std::abs(control.toHsv().hsvHue() - kx4::MatchMarkColour(colours).toHsv().hsvHue());
        QVERIFY2(std::min(hues, 360 - hues) >= 60, qPrintable(control.name() + " beside the marks"));
    }

    // With a hex column, each line's bytes are drawn from there as "24 47 0D": the same cells as
    // that text drawn as a line; without one nothing is drawn past the line.
    void hexDrawnFromItsColumn()
    {
        QCOMPARE(kx4::HexOf(std::string_view("$G\r", 3)), std::string("24 47 0D"));
        QCOMPARE(kx4::HexOf(std::string_view("\0\xff", 2)), std::string("00 FF"));
        QCOMPARE(kx4::HexOf({}), std::string());
        Rows bytes({{std::string("$G\r", 3), kNoStamp}});
        Rows spelt({{"      24 47 0D", kNoStamp}});
        kx4::RowPainter::Frame frame = frameOf(400);
        const QImage plain = bytes.paint(frame, 1);
        frame.hexColumn = 6;
        const QImage hex = bytes.paint(frame, 1);
        const QImage expected = spelt.paint(frameOf(400), 1);
        for (qint64 column = 6; column < 14; ++column) {
            QCOMPARE(hex.copy(bytes.cell(0, column)), expected.copy(spelt.cell(0, column)));
            QCOMPARE(coloursIn(plain, bytes.cell(0, column)), QSet<QRgb>{rgb(bytes.colours, QPalette::Base)});
        }
        QCOMPARE(hex.copy(bytes.cell(0, 0)), plain.copy(bytes.cell(0, 0)));
    }
};

QTEST_MAIN(RowPainterTest)
#include "rowpainter_test.moc"
