// The text view's line list over the real editor widget.

#include "formfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

using Sci = QsciScintillaBase;

// Bytes 1 to 255 in rising order with 10 left out, so 254 bytes; the loop starting at 1 leaves out
// zero as well, while carriage return (13) stays in.
QByteArray everyByteButLineFeed()
{
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\n')
            bytes.append(char(b));
    return bytes;
}

// The length comes from size(), not from a terminator, so every byte of the array is in the view;
// the view lives only as long as `bytes`.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

bool lastLineOnScreen(QsciScintilla &editor)
{
    const long first = editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = editor.SendScintilla(Sci::SCI_LINESONSCREEN);
    return first + onScreen >= editor.SendScintilla(Sci::SCI_GETLINECOUNT);
}

// Flush hands the added lines to the editor at once, so the checks after it need no turn of the
// event loop.
void addLines(RichEditLines &lines, int count)
{
    for (int i = 0; i < count; ++i)
        lines.Add("line " + std::to_string(i));
    lines.Flush();
}

// Draws the editor as the screen would, so what it holds on screen is laid out anew.
void redrawn(QsciScintilla &editor)
{
    // A repaint while updates are off draws nothing, so it first waits until the view has turned
    // them back on.
    QTRY_VERIFY(editor.updatesEnabled());
    editor.viewport()->repaint();
}

QColor styleColour(QsciScintilla &editor, int message, int style)
{
    // Scintilla packs a colour with red in the low byte: 0x242220 splits into red 0x20, green 0x22
    // and blue 0x24, the dark palette's Base.
    const long bgr = editor.SendScintilla(message, static_cast<unsigned long>(style));
    return QColor(int(bgr & 0xff), int(bgr >> 8 & 0xff), int(bgr >> 16 & 0xff));
}

QPalette darkPalette()
{
    // Only these four roles change; every other role keeps the application palette's value.
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x22, 0x24));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe1, 0xe2));
    dark.setColor(QPalette::Highlight, QColor(0x30, 0x50, 0x90));
    dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xfe, 0xfd));
    return dark;
}

// The paper, the text and the selected paper, as the editor has them and draws them. A new
// application palette reaches the widgets from the event loop.
void showsPaletteColours(QsciScintilla &editor, const QPalette &palette)
{
    for (const int style : {0, int(Sci::STYLE_DEFAULT)}) {
        // The background is awaited, since the new palette arrives through the event loop; once it
        // has arrived the text colour is compared at once.
        QTRY_COMPARE(styleColour(editor, Sci::SCI_STYLEGETBACK, style), palette.color(QPalette::Base));
        QCOMPARE(styleColour(editor, Sci::SCI_STYLEGETFORE, style), palette.color(QPalette::Text));
    }
    // Ten spaces on the first line are all selected. The pixel at position 5, half a line down,
    // lies inside the selection; one and a half lines down it lies on the empty second line, which
    // shows plain paper.
    editor.setText(QStringLiteral("          \r\n"));
    editor.setSelection(0, 0, 0, 10);
    QTRY_VERIFY(editor.updatesEnabled());
    const QImage drawn = editor.viewport()->grab().toImage();
    const int lineHeight = int(editor.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    const int selectedX = int(editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, 5L));
    QCOMPARE(drawn.pixelColor(selectedX, lineHeight / 2), palette.color(QPalette::Highlight));
    QCOMPARE(drawn.pixelColor(selectedX, lineHeight * 3 / 2), palette.color(QPalette::Base));
}

void shown(FormFixture &f)
{
    f.form->show();
    // Waiting until the window is exposed makes the lines-on-screen and drawing queries reflect a
    // real, laid-out window.
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
}

} // namespace

class RichEditLinesTest : public QObject {
    Q_OBJECT
private slots:
    void keepsEveryByteOfALineExceptLineFeed()
    {
        FormFixture f;
        const QByteArray line = everyByteButLineFeed();
        f.form->ViewLines().Add(view(line));
        f.form->ViewLines().Add("");
        // Each Add ends its line with CR LF, so the empty line adds a bare CR LF, and the byte 13
        // inside `line` stays as it is.
        QCOMPARE(f.viewBytes(), line + "\r\n\r\n");
    }

    void typedLineWithoutEndGetsOneBeforeTheNextLine()
    {
        FormFixture f;
        f.form->View().setText(QStringLiteral("typed"));
        QCOMPARE(f.viewBytes(), QByteArray("typed\r\n")); // saved as a whole line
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

    void followsNewestLineOnlyWhileAtTheBottom()
    {
        FormFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        RichEditLines &lines = f.form->ViewLines();
        for (int i = 0; i < 200; ++i)
            lines.Add("line");
        lines.Flush();
        QVERIFY(lines.ScrolledToBottom());

        QsciScintilla &editor = f.form->View();
        editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 10L);
        for (int i = 0; i < 50; ++i)
            lines.Add("more");
        QTest::qWait(1); // lines added in one go reach the editor from the event loop
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 10L);
        QVERIFY(!lines.ScrolledToBottom());
    }

    // A flood goes into the editor in large appends without a repaint each; the view then
    // shows the newest line again on its own, without any read or edit.
    void floodEndsOnScreenWithTheNewestLine()
    {
        FormFixture f;
        shown(f);
        RichEditLines &lines = f.form->ViewLines();
        QsciScintilla &editor = f.form->View();
        const std::string line(100, 'f');
        // Each line takes 102 bytes with CR LF, so the lines come to about three times
        // kFlushBytes; with no Flush and no event loop turned yet, at least two thirds of that
        // must already be in the editor.
        const long count = long(3 * kFlushBytes / line.size());
        for (long i = 0; i < count; ++i)
            lines.Add(line);
        QVERIFY(editor.SendScintilla(Sci::SCI_GETLENGTH) >= long(2 * kFlushBytes));
        QTRY_VERIFY(editor.updatesEnabled());
        // One more line than was added, for the empty line after the last CR LF.
        QTRY_COMPARE(editor.SendScintilla(Sci::SCI_GETLINECOUNT), count + 1);
        QVERIFY(lastLineOnScreen(editor));
    }

    // Getting shorter, taller or zoomed is no scrolling by the operator: the view keeps
    // following the newest line, and keeps still while scrolled up.
    void followsWhateverTheSizeOrZoomUntilScrolledUp()
    {
        FormFixture f;
        shown(f);
        RichEditLines &lines = f.form->ViewLines();
        QsciScintilla &editor = f.form->View();
        addLines(lines, 200);
        QVERIFY(lastLineOnScreen(editor));

        const QSize size = f.form->size();
        const auto resized = [&](int height) {
            f.form->resize(size.width(), height);
            // The wait holds until the layout has settled, with the central widget as tall as the
            // window less the menu bar; lastLineOnScreen only counts after the redraw that
            // follows.
            QTRY_COMPARE(f.form->centralWidget()->height(), height - f.form->menuBar()->height());
            redrawn(editor);
        };
        resized(size.height() / 2);
        QVERIFY(lastLineOnScreen(editor));
        addLines(lines, 5);
        QVERIFY(lastLineOnScreen(editor));
        editor.zoomIn(6);
        redrawn(editor);
        QVERIFY(lastLineOnScreen(editor));
        addLines(lines, 5);
        redrawn(editor);
        QVERIFY(lastLineOnScreen(editor));
        resized(size.height());
        addLines(lines, 5);
        QVERIFY(lastLineOnScreen(editor));

        editor.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 10L); // the operator scrolls up
        resized(size.height() / 2);
        editor.zoomOut(6);
        addLines(lines, 5);
        redrawn(editor);
        QCOMPARE(editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 10L);

        // Ctrl+End brings the view back to the bottom, and from then on it follows the newest line
        // again.
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier); // and back to the bottom
        addLines(lines, 5);
        redrawn(editor);
        QVERIFY(lastLineOnScreen(editor));
    }

    // A line is never longer than 204 bytes: the view scrolls that far and no further.
    void scrollsSidewaysOver204Characters()
    {
        FormFixture f;
        shown(f);
        QsciScintilla &editor = f.form->View();
        const std::string longest(204, 'M');
        f.form->ViewLines().Add(longest);
        f.form->ViewLines().Flush();
        QVERIFY(editor.horizontalScrollBar()->isVisible());
        const double glyph = QFontMetricsF(editor.font()).horizontalAdvance(QLatin1Char('M'));
        // The scroll width is fixed to 204 advances of the editor font's M, rounded, whatever the
        // text holds.
        QCOMPARE(editor.SendScintilla(Sci::SCI_GETSCROLLWIDTH), long(std::lround(204 * glyph)));

        // At zoom 0 and at zoom 5, with the bar at its end, the line's end must lie inside the
        // viewport and at most two zoomed glyphs short of its right edge.
        for (const int zoom : {0, 5}) {
            editor.zoomTo(zoom);
            redrawn(editor);
            editor.horizontalScrollBar()->setValue(editor.horizontalScrollBar()->maximum());
            const long end = editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, long(longest.size()));
            const double zoomedGlyph = double(editor.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, "M"));
            QVERIFY(end <= editor.viewport()->width());
            QVERIFY(end >= editor.viewport()->width() - 2 * zoomedGlyph);
        }
    }

    void logEntriesStopAtAFixedReserveAboveTheCapacity()
    {
        FormFixture f(10);
        RichEditLines &lines = f.form->ViewLines();
        // Eight bytes plus CR LF fill the capacity of 10 exactly.
        lines.Add("12345678"); // full
        const std::string entry(64 * 1024 - 2, 'e');
        for (int i = 0; i < 16; ++i)
            lines.AddEntry(entry); // 16 x 64 KiB with CR LF: the whole reserve
        lines.AddEntry("");
        lines.AddEntry("x");
        QCOMPARE(lines.Length(), 10 + kLogReserve);
        QCOMPARE(f.viewBytes().right(6), QByteArray("eeee\r\n"));
    }

    void fullViewIsReportedOnceUntilCleared()
    {
        FormFixture f(20);
        RichEditLines &lines = f.form->ViewLines();
        lines.Add("1234567890");
        // 12 bytes are used, and 15 plus CR LF would make 29, over 20: this first refusal throws.
        // The empty line needs 2 and still fits (14 in all).
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, lines.Add("too long to fit"));
        lines.Add(""); // a shorter line still fits
        lines.Add("too long to fit"); // refused without a second report
        QCOMPARE(f.viewLines(), (QStringList{"1234567890", ""}));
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
            QsciScintilla &editor = f.form->View();
            if (!darkAtStart)
                QApplication::setPalette(darkPalette());
            showsPaletteColours(editor, darkPalette());
            // Switching back to the original palette is checked as well; the second restore after
            // the block runs once the form has been destroyed.
            QApplication::setPalette(original);
            showsPaletteColours(editor, original);
        }
        QApplication::setPalette(original);
    }

    void fullViewRefusesOnceAndLogLinesGoInAboveIt()
    {
        FormFixture f(20);
        RichEditLines &lines = f.form->ViewLines();
        lines.Add("12345678"); // 10 bytes with CR LF
        lines.Add("abcdefgh"); // 20: full
        // A line of 3 bytes no longer fits in 20; AddEntry then writes above the capacity into the
        // log reserve.
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, lines.Add("x"));
        lines.Add("y"); // refused without a second report
        lines.AddEntry("log entry");
        QCOMPARE(f.viewLines(), (QStringList{"12345678", "abcdefgh", "log entry"}));
    }

    void refusesAgainOnceCleared()
    {
        FormFixture f(12);
        RichEditLines &lines = f.form->ViewLines();
        lines.Add("12345678");
        // 10 bytes used and 10 more needed exceed 12. After Clear, 4 bytes are used and 10 more
        // still overflow, and this refusal throws again: Clear restores the report.
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, lines.Add("too long"));
        lines.Clear();
        lines.Add("ab");
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, lines.Add("too long"));
    }

    void saveIntoARefusingDeviceFails()
    {
        FormFixture f;
        f.form->ViewLines().Add("a");
        QBuffer readOnly;
        // A buffer open only for reading refuses every write, so saving into it must throw
        // EWriteError.
        readOnly.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(EWriteError, f.form->ViewLines().SaveToStream(readOnly));
    }
};

KX4_FORM_TEST_MAIN(RichEditLinesTest)
#include "richeditlines_test.moc"
