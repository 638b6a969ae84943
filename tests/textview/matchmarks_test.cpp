// The marks a find puts on the other matches, as the view paints them under a light and a dark
// palette: at least 3:1 against the paper by WCAG's relative luminance, the text still legible
// on them, and apart from the current match (the selection).

#include "textview/textview.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <cmath>
#include <memory>

using kx4::TextView;

namespace {

// Converts an sRGB channel in 0..1 to linear light. Values at or below 0.04045 are scaled
// linearly; higher values use the 2.4 power. For example, 1.0 stays 1.0, and 0.5 becomes about
// 0.214.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &c)
{
    // The weights sum to 1, so white has luminance 1 and black has luminance 0.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double x = relativeLuminance(a), y = relativeLuminance(b);
    // The argument order does not matter. The ratio runs from 1, for equal luminance, to 21 for
    // black against white (1.05 / 0.05).
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

int hueDistance(const QColor &a, const QColor &b)
{
    // The distance wraps around the hue circle, so hues 350 and 10 are 20 apart, not 340. A grey
    // has hue -1, which is why the test checks the hue first.
    const int d = std::abs(a.toHsv().hsvHue() - b.toHsv().hsvHue());
    return std::min(d, 360 - d);
}

// The palette is taken by value, and only the four roles the view paints with are replaced.
QPalette withColours(QPalette palette, QColor base, QColor text, QColor highlight, QColor highlightedText)
{
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    return palette;
}

} // namespace

class MatchMarksTest : public QObject {
    Q_OBJECT
private slots:
    void marksStandOutFromThePaperAndFromTheCurrentMatch_data()
    {
        QTest::addColumn<QPalette>("palette");
        // Fusion's standard palette does not depend on the desktop theme. The unique_ptr deletes
        // the style once the palette has been copied out.
        const QPalette light = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette();
        QTest::newRow("light (Fusion)") << light;
        // The dark desktop theme the screenshots use.
        QTest::newRow("dark") << withColours(light, QColor(0x20, 0x22, 0x24), QColor(0xe0, 0xe1, 0xe2),
                                             QColor(0x30, 0x50, 0x90), QColor(0xff, 0xfe, 0xfd));
        QTest::newRow("light, a strong blue selection") << withColours(light, Qt::white, Qt::black, QColor(0x00, 0x78, 0xd7), Qt::white);
        // A grey selection has no hue, so this row takes the saturation branch at the end of the
        // test.
        QTest::newRow("dark, a grey selection") << withColours(light, QColor(0x1e, 0x1e, 0x1e), QColor(0xd4, 0xd4, 0xd4),
                                                               QColor(0x60, 0x60, 0x60), Qt::white);
    }

    void marksStandOutFromThePaperAndFromTheCurrentMatch()
    {
        QFETCH(QPalette, palette);
        TextView view;
        view.setPalette(palette);
        view.resize(400, 120);
        view.show();
        view.activateWindow();
        // The view is grabbed only after it is shown and active, so the image holds what it
        // actually painted.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(view.AppendLine("mark  current"));
        // Bytes 0–3, "mark", are marked as a match and bytes 6–12, "current", are selected. Byte
        // 5, the second space, is neither, and serves as the plain paper sample.
        view.SetHighlights({{0, 4}});
        view.SetSelection(6, 13); // the current match is the one selected
        const QImage shot = view.viewport()->grab().toImage();
        const auto paperOf = [&](qint64 position) {
            const QRect cell = view.CellRect(position);
            // Sampling one pixel below the cell's top reads the background above any glyph, not
            // the text ink.
            return shot.pixelColor(cell.center().x(), cell.top() + 1); // the paper above the glyph
        };
        const QColor base = palette.color(QPalette::Base);
        const QColor mark = paperOf(0), current = paperOf(6);
        QCOMPARE(paperOf(5), base);
        QCOMPARE(current, palette.color(QPalette::Highlight));
        QVERIFY2(contrast(mark, base) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2: %3:1").arg(mark.name(), base.name()).arg(contrast(mark, base))));
        QVERIFY2(contrast(palette.color(QPalette::Text), mark) >= 3.0,
                 qPrintable(QStringLiteral("text on %1: %2:1").arg(mark.name()).arg(contrast(palette.color(QPalette::Text), mark))));
        // With a grey selection, hue distance means nothing, so the mark must instead have a
        // saturation of at least 100 out of 255, making it read as a colour.
        if (current.toHsv().hsvHue() >= 0)
            QVERIFY2(hueDistance(mark, current) >= 90, qPrintable(mark.name() + " beside " + current.name()));
        else
            QVERIFY(mark.toHsv().hsvSaturation() >= 100); // a colour beside a grey selection
    }
};

QTEST_MAIN(MatchMarksTest)
#include "matchmarks_test.moc"
