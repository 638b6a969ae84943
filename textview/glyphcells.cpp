#include "textview/glyphcells.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

namespace kx4 {

namespace {

bool isControl(unsigned char byte)
{
    return byte < 0x20 || (byte >= 0x7f && byte < 0xa0);
}

constexpr std::array<std::string_view, 32> kMnemonics{
    "NU", "SH", "SX", "EX", "ET", "EQ", "AK", "BL", "BS", "HT", "LF", "VT", "FF", "CR", "SO", "SI",
    "DL", "D1", "D2", "D3", "D4", "NK", "SY", "EB", "CN", "EM", "SB", "EC", "FS", "GS", "RS", "US"};

constexpr std::array<char[3], 256> hexDigits()
{
    constexpr char hex[] = "0123456789ABCDEF";
    std::array<char[3], 256> digits{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        digits[byte][0] = hex[byte >> 4];
        digits[byte][1] = hex[byte & 0xf];
    }
    return digits;
}

constexpr auto kHexDigits = hexDigits();

} // namespace

void GlyphCells::SetFont(const QFont &font)
{
    m_font = font;
    m_cellWidth = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
    const QFontMetrics metrics(font);
    m_lineHeight = std::max(1, metrics.height());
    m_ascent = metrics.ascent();
    m_raw = QRawFont::fromFont(font);
    for (int byte = 0; byte < 256; ++byte) {
        const QChar character{char16_t(byte)};
        quint32 glyph = 0;
        int count = 1;
        if (isControl(static_cast<unsigned char>(byte)) || !m_raw.glyphIndexesForChars(&character, 1, &glyph, &count)
            || count != 1)
            glyph = 0;
        m_glyphs[std::size_t(byte)] = glyph;
    }
    m_boxFont = font;
    m_boxFont.setPixelSize(std::max(4, (m_lineHeight - 3) / 2));
}

std::string_view GlyphCells::BoxText(unsigned char byte) const
{
    if (m_glyphs[byte] != 0)
        return {};
    if (byte < kMnemonics.size())
        return kMnemonics[byte];
    return byte == 0x7f ? std::string_view("DT") : std::string_view(kHexDigits[byte], 2);
}

void GlyphCells::Draw(QPainter &painter, QPointF origin, std::string_view bytes, const QColor &boxColour)
{
    const QColor boxes = boxColour.isValid() ? boxColour : painter.pen().color();
    m_runGlyphs.clear();
    m_runPositions.clear();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const quint32 glyph = m_glyphs[byte];
        if (glyph == 0) {
            drawBox(painter, QPointF(origin.x() + qreal(i) * m_cellWidth, origin.y() - m_ascent), byte, boxes);
            continue;
        }
        m_runGlyphs.push_back(glyph);
        m_runPositions.emplace_back(qreal(i) * m_cellWidth, 0);
    }
    if (m_runGlyphs.empty())
        return;
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setRawData(m_runGlyphs.data(), m_runPositions.data(), int(m_runGlyphs.size()));
    painter.drawGlyphRun(origin, run);
}

// The box's two characters in a frame as wide as a cell, the first above the second.
void GlyphCells::drawBox(QPainter &painter, QPointF cell, unsigned char byte, const QColor &colour) const
{
    const std::string_view text = BoxText(byte);
    const QRectF frame(cell.x() + 0.5, cell.y() + 1.5, m_cellWidth - 1, m_lineHeight - 3);
    painter.save();
    painter.setPen(colour);
    painter.setFont(m_boxFont);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    const QRectF upper(frame.x(), frame.y(), frame.width(), frame.height() / 2);
    painter.drawText(upper, Qt::AlignCenter, QString(QLatin1Char(text[0])));
    painter.drawText(upper.translated(0, frame.height() / 2), Qt::AlignCenter, QString(QLatin1Char(text[1])));
    painter.restore();
}

} // namespace kx4
