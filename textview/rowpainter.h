#pragma once
// Draws rows of a TextStore into a painter: each row's paper, the marked ranges (found
// matches), the selection, the bytes as glyph cells (glyphcells.h), an input method's preedit
// and the caret, and a left margin with a text per line. It knows nothing of widgets: the view
// gives it what one picture shows (Frame) and the palette.
//
// Functions
//   SetFont(font), Cells()        the cells' font and metrics.
//   SetMargin(cells, text)        a margin of that many cells, text(line, stamp) right-aligned
//                                 in it, drawn as the text's cells (what does not fit loses its
//                                 first cells); 0 cells or no text removes it.
//   MarginWidth(), MarginTextAt(line)
//   TextLeft(xOffset)             where column 0 is drawn, scrolled by xOffset pixels.
//   SetHighlights(ranges)         the marked byte ranges; false when they are the ones held.
//   Paint(painter, colours, frame, area)   every row that meets `area`, row r at y = r * LineHeight();
//                                 with a hex column, each line's bytes also as hex from there.
//   HexOf(bytes)                  "24 47 50": the bytes as hex pairs, as a row shows them.

#include "textview/glyphcells.h"
#include "textview/textstore.h"

#include <QPalette>
#include <QRect>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx4 {

inline constexpr int kCellPad = 2; // pixels before the first cell and around the margin's text

struct TextRange {
    qint64 from = 0, to = 0;
    bool operator==(const TextRange &) const = default;
};

class RowPainter final {
public:
    using MarginText = std::function<QString(qint64 line, qint64 stamp)>;
    struct Frame {
        qint64 firstLine = 0; // drawn in row 0
        int width = 0;        // of the area painted on, in pixels
        int xOffset = 0;      // pixels the text is scrolled to the left
        TextRange selection;
        qint64 caret = 0;
        bool caretShown = false;
        QString preedit;      // drawn at the caret, the line's bytes after it moved on
        qint64 hexColumn = 0; // where each line's hex starts, in cells from column 0; 0: none
    };

    explicit RowPainter(const TextStore &store) : m_store(store) {}
    Q_DISABLE_COPY_MOVE(RowPainter)

    void SetFont(const QFont &font) { m_cells.SetFont(font); }
    const GlyphCells &Cells() const { return m_cells; }
    void SetMargin(int cells, MarginText text);
    int MarginWidth() const;
    QString MarginTextAt(qint64 line) const;
    qreal TextLeft(int xOffset) const { return MarginWidth() + kCellPad - xOffset; }
    bool SetHighlights(std::vector<TextRange> ranges);

    void Paint(QPainter &painter, const QPalette &colours, const Frame &frame, const QRect &area);

private:
    struct Row;
    void paintRow(QPainter &painter, const QPalette &colours, const Frame &frame, qint64 line, int y);
    void paintMarks(QPainter &painter, const QPalette &colours, const Row &row, const Frame &frame) const;
    void paintBytes(QPainter &painter, const QColor &colour, const QColor &boxes, const Row &row, const Frame &frame);
    void paintHex(QPainter &painter, const QPalette &colours, const Row &row, const Frame &frame);
    void paintPreedit(QPainter &painter, const QPalette &colours, const Row &row, const Frame &frame) const;
    void paintMargin(QPainter &painter, const QPalette &colours, qint64 line, qint64 stamp, int y);

    const TextStore &m_store;
    GlyphCells m_cells;
    std::vector<TextRange> m_highlights;
    int m_marginCells = 0;
    MarginText m_marginText;
};

std::string HexOf(std::string_view bytes);

} // namespace kx4
