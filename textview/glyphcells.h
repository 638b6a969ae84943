#pragma once
// The view's font as a grid of cells: one byte one cell, the byte drawn as the Latin-1
// character of its value. Glyphs come straight from the font's glyph table and are placed at
// their cells, so nothing is shaped at paint time and every column lines up whatever the font
// lacks. A control byte, and a character the font has no glyph for, is drawn as a framed box
// as wide as a cell holding two small characters, one above the other: for an ASCII control
// byte (0x00-0x1F, 0x7F) its two-letter mnemonic (RFC 1345: NU, HT, LF, CR, EC for ESC, DT for
// DEL, ...), for the rest the byte's two hex digits ("85"). One cell per byte keeps every column,
// caret, selection and match where the byte is; two letters is what a cell holds legibly at the
// smallest zoom.
//
// Functions
//   SetFont(font)                  the font and its cell metrics.
//   CellWidth(), LineHeight(), Ascent()
//   BoxText(byte)                  the two characters a byte's box holds; empty for a glyph.
//   Draw(painter, origin, bytes, boxColour)   the bytes from `origin` (the left end of the first
//                                  cell's baseline) in the painter's pen colour, the boxes in
//                                  `boxColour` (the pen's when it is invalid).

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRawFont>

#include <array>
#include <string_view>
#include <vector>

class QPainter;

namespace kx4 {

class GlyphCells final {
public:
    void SetFont(const QFont &font);
    const QFont &Font() const { return m_font; }
    qreal CellWidth() const { return m_cellWidth; }
    int LineHeight() const { return m_lineHeight; }
    int Ascent() const { return m_ascent; }
    std::string_view BoxText(unsigned char byte) const;
    void Draw(QPainter &painter, QPointF origin, std::string_view bytes, const QColor &boxColour = QColor());

private:
    void drawBox(QPainter &painter, QPointF cell, unsigned char byte, const QColor &colour) const;

    QFont m_font;
    QFont m_boxFont;
    QRawFont m_raw;
    std::array<quint32, 256> m_glyphs{}; // 0: drawn as a box
    qreal m_cellWidth = 1;
    int m_lineHeight = 1;
    int m_ascent = 1;
    std::vector<quint32> m_runGlyphs; // Draw's scratch space, kept to spare allocations
    std::vector<QPointF> m_runPositions;
};

} // namespace kx4
