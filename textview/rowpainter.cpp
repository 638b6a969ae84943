/*
 * Paints a TextStore's rows one by one: Paint maps the area asked for to rows, and paintRow builds
 * a Row for each line, which turns byte positions into x positions with the preedit's cells
 * inserted after the caret. Each row is painted in layers, each over the ones before: paper, match
 * marks and the selection's paper, the bytes, the hex column, the bytes again in the selection's
 * text colour clipped to it, the preedit, the caret, and last the margin. The margin's width, the
 * held highlight ranges and the cell metrics are state that all the painting methods share.
 */
#include "textview/rowpainter.h"

#include "textview/markcolour.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kx4 {

// One row's place: its bytes, where its columns are drawn, and the preedit's cells in it.
struct RowPainter::Row {
    TextStore::Line text;
    qint64 start = 0, next = 0; // the line's first byte and the next line's
    int y = 0, height = 0;
    // x0 is column 0's x, already scrolled, so it can lie left of the margin; cell is one column's
    // width in pixels.
    qreal x0 = 0, cell = 1;
    bool composing = false;
    // caretColumn is the caret's byte offset in the line, which only matters while composing;
    // preedit is how many cells the preedit text pushes the later columns right.
    qint64 caretColumn = 0;
    qsizetype preedit = 0;

    qreal ColumnX(qint64 column) const
    {
        // Columns after the caret move right by the preedit's length, but the caret's own column
        // does not, so the preedit starts there. Example: caret at 5 with a 2-character preedit
        // puts column 7 at x0 + 9 cells.
        return x0 + qreal(column + (composing && column > caretColumn ? preedit : 0)) * cell;
    }
    // Half-open overlap with [start, next); next counts the line's end, so a range that covers
    // only that end still meets the row.
    bool Meets(TextRange r) const { return r.to > start && r.from < next; }
    // Bytes [from, to) of this row, a line end as a cell.
    QRectF Span(TextRange r) const
    {
        // a and b are the range clipped to the row, counted in columns from the line's first byte.
        const qint64 a = std::max(r.from, start) - start;
        const qint64 b = std::min(r.to, next) - start;
        // A range that reaches past the line's bytes ends one cell after them, so a selected line
        // end shows as one cell. Example: "abc" starting at byte 10 with a range running to 20
        // gives a span ending at column 4.
        const qint64 end = b > qint64(text.bytes.size()) ? qint64(text.bytes.size()) + 1 : b;
        return QRectF(ColumnX(a), y, ColumnX(end) - ColumnX(a), height);
    }
};

void RowPainter::SetMargin(int cells, MarginText text)
{
    // A negative count becomes 0, and a count of 0 or an empty callback makes MarginWidth return
    // 0.
    m_marginCells = std::max(0, cells);
    m_marginText = std::move(text);
}

int RowPainter::MarginWidth() const
{
    // The cells' width is rounded up to whole pixels, with padding on both sides. Example: 4 cells
    // of 7.5 px give 30 + 4 = 34.
    return m_marginCells > 0 && m_marginText ? int(std::ceil(m_marginCells * m_cells.CellWidth())) + 2 * kCellPad : 0;
}

QString RowPainter::MarginTextAt(qint64 line) const
{
    // Empty without a margin or for a line the store does not have; otherwise the callback is
    // asked with the line's stamp.
    return MarginWidth() > 0 && line >= 0 && line < m_store.LineCount() ? m_marginText(line, m_store.LineAt(line).stamp)
                                                                         : QString();
}

bool RowPainter::SetHighlights(std::vector<TextRange> ranges)
{
    // The ranges are sorted by start before the comparison, so a false return means the held marks
    // already are these sorted ranges.
    std::sort(ranges.begin(), ranges.end(), [](const TextRange &a, const TextRange &b) { return a.from < b.from; });
    if (ranges == m_highlights)
        return false;
    m_highlights = std::move(ranges);
    return true;
}

void RowPainter::Paint(QPainter &painter, const QPalette &colours, const Frame &frame, const QRect &area)
{
    const int height = m_cells.LineHeight();
    // Rows are fixed-height bands. Example: with a 16 px line height and an area from y 20 to 47,
    // rows 1 and 2 are drawn at y 16 and 32, showing lines firstLine + 1 and firstLine + 2.
    for (int row = area.top() / height; row <= area.bottom() / height; ++row)
        paintRow(painter, colours, frame, frame.firstLine + row, row * height);
}

// One row: its paper, marked matches, the selection, the bytes, the caret, the margin.
void RowPainter::paintRow(QPainter &painter, const QPalette &colours, const Frame &frame, qint64 line, int y)
{
    const int margin = MarginWidth();
    // The whole row's paper is filled first, so nothing from the previous picture shows through.
    painter.fillRect(QRect(0, y, frame.width, m_cells.LineHeight()), colours.color(QPalette::Base));
    // Rows below the last line get only paper and the margin's background.
    if (line >= m_store.LineCount()) {
        if (margin > 0)
            painter.fillRect(QRect(0, y, margin, m_cells.LineHeight()), colours.color(QPalette::Window));
        return;
    }
    Row row;
    row.text = m_store.LineAt(line);
    row.start = m_store.LineStart(line);
    // The last line runs to the store's end.
    row.next = line + 1 < m_store.LineCount() ? m_store.LineStart(line + 1) : m_store.ByteSize();
    row.y = y;
    row.height = m_cells.LineHeight();
    row.x0 = TextLeft(frame.xOffset);
    row.cell = m_cells.CellWidth();
    const bool caretHere = m_store.LineOf(frame.caret) == line;
    row.composing = !frame.preedit.isEmpty() && caretHere;
    // Meaningful only when the caret is on this line, since it is used only while composing here.
    row.caretColumn = frame.caret - row.start;
    row.preedit = row.composing ? frame.preedit.size() : 0;

    paintMarks(painter, colours, row, frame);
    paintBytes(painter, colours.color(QPalette::Text), kx4::ControlByteColour(colours), row, frame);
    if (frame.hexColumn > 0)
        paintHex(painter, colours, row, frame);
    // The bytes are drawn a second time, clipped to the selection and in HighlightedText, so
    // letters change colour at the selection's edges without the byte run being split.
    // Control-byte boxes take the same colour there.
    const TextRange &selected = frame.selection;
    if (selected.from < selected.to && row.Meets(selected)) {
        painter.save();
        painter.setClipRect(row.Span(selected));
        const QColor &inverse = colours.color(QPalette::HighlightedText);
        paintBytes(painter, inverse, inverse, row, frame);
        painter.restore();
    }
    if (row.composing)
        paintPreedit(painter, colours, row, frame);
    // The caret is a 1 px bar placed after the preedit's cells, so it stays at the end of the text
    // being composed.
    if (frame.caretShown && caretHere)
        painter.fillRect(QRectF(row.x0 + qreal(row.caretColumn + row.preedit) * row.cell, y, 1, row.height),
                         colours.color(QPalette::Text));
    // The margin is painted last so that it covers any text scrolled left underneath it.
    if (margin > 0)
        paintMargin(painter, colours, line, row.text.stamp, y);
}

void RowPainter::paintMarks(QPainter &painter, const QPalette &colours, const Row &row, const Frame &frame) const
{
    // Every held range is tested against the row, and the mark colour is only worked out again
    // when the palette's Base or Highlight has changed.
    for (const TextRange &r : m_highlights)
        if (row.Meets(r))
            painter.fillRect(row.Span(r), kx4::MatchMarkColour(colours));
    // The selection's Highlight is painted over the marks, so the current match looks selected and
    // not marked.
    if (frame.selection.from < frame.selection.to && row.Meets(frame.selection))
        painter.fillRect(row.Span(frame.selection), colours.color(QPalette::Highlight));
}

// Only the cells on screen are drawn; a composing line is drawn whole around its preedit.
void RowPainter::paintBytes(QPainter &painter, const QColor &colour, const QColor &boxes, const Row &row,
                            const Frame &frame)
{
    painter.setPen(colour);
    const std::string_view bytes = row.text.bytes;
    const qreal baseline = row.y + m_cells.Ascent();
    if (row.composing) {
        // The caret offset is clamped into the line, so a caret past the bytes puts all of them
        // before the preedit.
        const auto before = std::size_t(std::clamp<qint64>(row.caretColumn, 0, qint64(bytes.size())));
        m_cells.Draw(painter, QPointF(row.x0, baseline), bytes.substr(0, before), boxes);
        // The rest of the line starts after the preedit's cells.
        m_cells.Draw(painter, QPointF(row.x0 + qreal(qint64(before) + row.preedit) * row.cell, baseline),
                     bytes.substr(before), boxes);
        return;
    }
    // Columns hidden under the margin are skipped. Since x0 is MarginWidth + kCellPad - xOffset,
    // this is (xOffset - kCellPad) / cell, for example 5 with xOffset 42 and 8 px cells.
    const qint64 firstColumn = std::max<qint64>(0, qint64((MarginWidth() - row.x0) / row.cell));
    // The two extra columns cover cells that are only partly shown at the edges; substr shortens a
    // count that runs past the line.
    const qint64 columns = qint64((frame.width - row.x0) / row.cell) + 2 - firstColumn;
    const std::string_view shown = firstColumn < qint64(bytes.size())
        ? bytes.substr(std::size_t(firstColumn), std::size_t(std::max<qint64>(0, columns))) : std::string_view();
    m_cells.Draw(painter, QPointF(row.x0 + qreal(firstColumn) * row.cell, baseline), shown, boxes);
}

// The line's bytes as hex pairs with a space between, from the hex column on, as a hex dump's.
void RowPainter::paintHex(QPainter &painter, const QPalette &colours, const Row &row, const Frame &frame)
{
    painter.setPen(colours.color(QPalette::Text));
    m_cells.Draw(painter, QPointF(row.x0 + qreal(frame.hexColumn) * row.cell, row.y + m_cells.Ascent()),
                 HexOf(row.text.bytes));
}

std::string HexOf(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    // Each byte takes two digits and a separating space, and the last byte has no space, so 3 per
    // byte is always enough.
    hex.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A space goes before every pair but the first, so the bytes 0x24 and 0x47 give "24 47".
        if (!hex.empty())
            hex.push_back(' ');
        // The high nibble, then the low nibble, each indexing the digit string.
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0xf]);
    }
    return hex;
}

void RowPainter::paintPreedit(QPainter &painter, const QPalette &colours, const Row &row, const Frame &frame) const
{
    QFont underlined = m_cells.Font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(colours.color(QPalette::Text));
    // The preedit is drawn underlined at the caret's column, with the painter shaping it as
    // ordinary text and not as cells.
    painter.drawText(QPointF(row.x0 + qreal(row.caretColumn) * row.cell, row.y + m_cells.Ascent()), frame.preedit);
}

// The margin's cells, drawn as the text's are (nothing shaped), right-aligned; what does not
// fit loses its first cells.
void RowPainter::paintMargin(QPainter &painter, const QPalette &colours, qint64 line, qint64 stamp, int y)
{
    const int margin = MarginWidth();
    painter.fillRect(QRect(0, y, margin, m_cells.LineHeight()), colours.color(QPalette::Window));
    // Taken as Latin-1 bytes, so each character fills one cell, as the view's bytes do.
    const QByteArray text = m_marginText(line, stamp).toLatin1();
    // Only the last m_marginCells bytes fit; with 4 cells, "12345" shows as "2345".
    const qsizetype shown = std::min<qsizetype>(text.size(), m_marginCells);
    if (shown == 0)
        return;
    painter.setPen(colours.color(QPalette::PlaceholderText));
    // Right-aligned: the text ends kCellPad pixels before the margin's right edge.
    const qreal x = margin - kCellPad - qreal(shown) * m_cells.CellWidth();
    m_cells.Draw(painter, QPointF(x, y + m_cells.Ascent()),
                 std::string_view(text.constData() + text.size() - shown, std::size_t(shown)));
}

} // namespace kx4
