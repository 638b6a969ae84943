// The text view's drawing, scrolling and following; its editing is in textviewediting.cpp.

#include "textview/textview.h"

#include "textview/markcolour.h"
#include "textview/textviewaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <cmath>
#include <limits>

namespace {

constexpr int kPad = 2;                  // pixels before the first cell
constexpr qint64 kAccessibleNotice = 1 << 16; // appended bytes told to assistive tools, at most

QFont viewFont()
{
    QFont font(QStringLiteral("Lucida Console"));
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Without the hint Qt may substitute a proportional font for a missing family.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(8); // 11 pixels at 96 dots per inch
    return font;
}

} // namespace

TextView::TextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    InstallTextViewAccessible();
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent); // every pixel painted here: pixels can be moved
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    setFont(viewFont());
    m_picture.setSingleShot(true);
    m_picture.setInterval(kPictureMs);
    connect(&m_picture, &QTimer::timeout, this, [this] { picture(); });
    m_bars.setSingleShot(true);
    m_bars.setInterval(kBarsMs);
    connect(&m_bars, &QTimer::timeout, this, [this] {
        if (showing())
            syncBars();
    });
    connect(&m_blink, &QTimer::timeout, this, [this] { blink(); });
    m_autoScroll.setInterval(40);
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { autoScroll(); });
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    m_baseFont = font();
    useFont();
}

TextView::~TextView() = default;

bool TextView::AppendLine(std::string_view line, qint64 stamp)
{
    return append([&] { return m_store.AppendLine(line, stamp); });
}

bool TextView::AppendFromReserve(std::string_view line)
{
    return append([&] { return m_store.AppendFromReserve(line); });
}

bool TextView::append(const std::function<bool()> &intoStore)
{
    const qint64 end = m_store.ByteSize();
    const bool caretAtEnd = m_caret == end && m_anchor == end && !m_store.EndsInOpenLine();
    if (!intoStore())
        return false;
    if (caretAtEnd)
        m_caret = m_anchor = m_store.ByteSize();
    if (showing()) {
        if (!m_picture.isActive())
            m_picture.start();
        if (!m_bars.isActive())
            m_bars.start();
    }
    return true;
}

void TextView::Clear(bool keep)
{
    const std::string removed = QAccessible::isActive() && m_store.ByteSize() <= kAccessibleNotice
        ? m_store.Bytes(0, m_store.ByteSize()) : std::string();
    keep ? m_store.ClearKeeping() : m_store.Clear();
    m_caret = m_anchor = 0;
    m_firstLine = 0;
    m_xOffset = 0;
    m_scrolledUp = false;
    m_paintedLines = 1;
    m_paintedBytes = 0;
    if (QAccessible::isActive()) {
        QAccessibleTextRemoveEvent event(this, 0, QString::fromLatin1(removed));
        QAccessible::updateAccessibility(&event);
    }
    if (showing()) {
        syncBars();
        viewport()->update();
    }
}

bool TextView::UndoClear()
{
    const qint64 sizeBefore = m_store.ByteSize();
    const qint64 linesBefore = m_store.LineCount();
    const bool following = Following();
    if (!m_store.RestoreKept()) {
        QApplication::beep();
        return false;
    }
    const qint64 added = m_store.ByteSize() - sizeBefore;
    m_caret += added;
    m_anchor += added;
    if (!following)
        m_firstLine += m_store.LineCount() - linesBefore;
    if (QAccessible::isActive() && added <= kAccessibleNotice) {
        QAccessibleTextInsertEvent event(this, 0, QString::fromLatin1(m_store.Bytes(0, added)));
        QAccessible::updateAccessibility(&event);
    }
    drawWhole();
    return true;
}

bool TextView::showing() const
{
    return isVisible() && !window()->isMinimized();
}

// The screen catches up with the lines appended since the last picture: while following, the
// pixels drawn move up by the new lines and only the rows that changed are painted.
void TextView::picture()
{
    if (!showing())
        return;
    const qint64 changedFrom = m_paintedLines - 1; // the old last line took the first new one
    if (Following())
        scrollToLine(bottomFirstLine());
    updateLines(changedFrom, m_store.LineCount());
    m_paintedLines = m_store.LineCount();
    if (QAccessible::isActive() && m_store.ByteSize() - m_paintedBytes <= kAccessibleNotice) {
        QAccessibleTextInsertEvent event(this, int(std::min<qint64>(m_paintedBytes, INT_MAX)),
                                         QString::fromLatin1(m_store.Bytes(m_paintedBytes, m_store.ByteSize())));
        QAccessible::updateAccessibility(&event);
    }
    m_paintedBytes = m_store.ByteSize();
}

// Shown again (restored, or shown for the first time): everything gathered meanwhile.
void TextView::drawWhole()
{
    if (Following())
        m_firstLine = bottomFirstLine();
    m_firstLine = std::min(m_firstLine, bottomFirstLine());
    m_paintedLines = m_store.LineCount();
    m_paintedBytes = m_store.ByteSize();
    syncBars();
    viewport()->update();
}

void TextView::syncBars()
{
    const QScopedValueRollback<bool> syncing(m_syncingBars, true);
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, int(std::min<qint64>(bottomFirstLine(), INT_MAX)));
    vertical->setPageStep(LinesOnScreen());
    vertical->setSingleStep(1);
    vertical->setValue(int(std::min<qint64>(m_firstLine, INT_MAX)));
    QScrollBar *horizontal = horizontalScrollBar();
    const int area = std::max(1, viewport()->width() - marginWidth());
    horizontal->setRange(0, std::max(0, textWidth() - area));
    horizontal->setPageStep(area);
    horizontal->setSingleStep(int(std::ceil(m_cells.CellWidth())));
    m_xOffset = std::clamp(m_xOffset, 0, horizontal->maximum());
    horizontal->setValue(m_xOffset);
}

void TextView::scrollToLine(qint64 first)
{
    first = std::clamp<qint64>(first, 0, bottomFirstLine());
    const qint64 delta = first - m_firstLine;
    if (delta == 0)
        return;
    m_firstLine = first;
    if (std::abs(delta) <= LinesOnScreen())
        viewport()->scroll(0, int(-delta * m_cells.LineHeight()));
    else
        viewport()->update();
}

void TextView::setXOffset(int x)
{
    x = std::max(0, x);
    if (x != m_xOffset) {
        m_xOffset = x;
        viewport()->update();
    }
}

void TextView::updateLines(qint64 from, qint64 to)
{
    const qint64 rows = viewport()->height() / m_cells.LineHeight() + 1;
    const qint64 first = std::max<qint64>(from - m_firstLine, 0);
    const qint64 last = std::min<qint64>(to - m_firstLine, rows);
    if (first < last)
        viewport()->update(QRect(0, int(first) * m_cells.LineHeight(), viewport()->width(),
                                 int(last - first) * m_cells.LineHeight()));
}

int TextView::LinesOnScreen() const
{
    return std::max(1, viewport()->height() / m_cells.LineHeight());
}

qint64 TextView::bottomFirstLine() const
{
    return std::max<qint64>(0, m_store.LineCount() - LinesOnScreen());
}

bool TextView::ScrolledToBottom() const
{
    return m_firstLine + LinesOnScreen() >= m_store.LineCount();
}

bool TextView::Following() const
{
    return !m_scrolledUp && !HasSelection() && !m_dragging && !m_held;
}

int TextView::marginWidth() const
{
    return m_marginCells > 0 && m_marginText ? int(std::ceil(m_marginCells * m_cells.CellWidth())) + 2 * kPad : 0;
}

// The longest line a device sends, or the caret's column if the operator made a longer one.
int TextView::textWidth() const
{
    const qint64 column = m_caret - m_store.LineStart(m_store.LineOf(m_caret));
    const qint64 cells = std::max<qint64>(kWidestLine, column + 2);
    return int(std::ceil(qreal(cells) * m_cells.CellWidth())) + 2 * kPad;
}

void TextView::useFont()
{
    QFont font = m_baseFont;
    font.setPointSizeF(std::max(2.0, m_baseFont.pointSizeF() + m_zoom));
    m_cells.SetFont(font);
    if (Following())
        m_firstLine = bottomFirstLine();
    m_firstLine = std::min(m_firstLine, bottomFirstLine());
    syncBars();
    viewport()->update();
}

void TextView::ZoomTo(int zoom)
{
    zoom = std::clamp(zoom, -10, 20);
    if (zoom != m_zoom) {
        m_zoom = zoom;
        useFont();
    }
}

QRect TextView::CellRect(qint64 position) const
{
    const qint64 line = m_store.LineOf(position);
    const qreal x = marginWidth() + kPad - m_xOffset + qreal(position - m_store.LineStart(line)) * m_cells.CellWidth();
    return QRect(int(std::floor(x)), int(line - m_firstLine) * m_cells.LineHeight(),
                 int(std::ceil(m_cells.CellWidth())), m_cells.LineHeight());
}

qint64 TextView::PositionAt(QPoint point) const
{
    const qint64 row = point.y() >= 0 ? point.y() / m_cells.LineHeight() : -1 - (-point.y() - 1) / m_cells.LineHeight();
    const qint64 line = std::clamp<qint64>(m_firstLine + row, 0, m_store.LineCount() - 1);
    const qreal x = point.x() - marginWidth() - kPad + m_xOffset;
    return m_store.Position(line, std::max<qint64>(0, std::llround(x / m_cells.CellWidth())));
}

void TextView::ensureCaretVisible()
{
    const qint64 firstBefore = m_firstLine;
    const qint64 line = m_store.LineOf(m_caret);
    if (line < m_firstLine)
        scrollToLine(line);
    else if (line >= m_firstLine + LinesOnScreen())
        scrollToLine(line - LinesOnScreen() + 1);
    const int area = viewport()->width() - marginWidth() - 2 * kPad;
    const qreal w = m_cells.CellWidth();
    const int x = int(qreal(m_caret - m_store.LineStart(line)) * w);
    if (x < m_xOffset)
        setXOffset(x - int(4 * w));
    else if (x + int(w) > m_xOffset + area)
        setXOffset(x + int(w) - area + int(4 * w));
    // Lines waiting for their picture are below the screen of a view that follows: a click or a
    // key that does not scroll would otherwise stop the following.
    const bool followingToNewLines = !m_scrolledUp && m_picture.isActive() && m_firstLine == firstBefore;
    if (!followingToNewLines)
        m_scrolledUp = !ScrolledToBottom();
    syncBars();
}

// The operator moved a scroll bar (its slider, arrows, the wheel, its keys).
void TextView::scrollContentsBy(int dx, int dy)
{
    if (m_syncingBars)
        return;
    if (dy != 0) {
        const QScrollBar *vertical = verticalScrollBar();
        scrollToLine(vertical->value() == vertical->maximum() ? bottomFirstLine() : vertical->value());
        operatorScrolled();
    }
    if (dx != 0)
        setXOffset(horizontalScrollBar()->value());
}

void TextView::operatorScrolled()
{
    m_scrolledUp = !ScrolledToBottom();
    if (Following())
        picture();
    syncBars();
}

void TextView::SetHighlights(std::vector<Range> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) { return a.from < b.from; });
    if (ranges == m_highlights)
        return;
    m_highlights = std::move(ranges);
    viewport()->update();
}

void TextView::ShowRange(Range range, bool select)
{
    if (select)
        SetSelection(range.from, range.to);
    const qint64 line = m_store.LineOf(range.from);
    scrollToLine(line - LinesOnScreen() / 2);
    const int x = int(qreal(range.from - m_store.LineStart(line)) * m_cells.CellWidth());
    const int area = viewport()->width() - marginWidth() - 2 * kPad;
    if (x < m_xOffset || x > m_xOffset + area)
        setXOffset(x - area / 2);
    m_scrolledUp = true;
    syncBars();
    viewport()->update();
}

void TextView::HoldPosition(bool held)
{
    m_held = held;
    if (Following() && !ScrolledToBottom() && !m_picture.isActive() && showing())
        m_picture.start();
}

void TextView::SetMargin(int characters, MarginText text)
{
    m_marginCells = std::max(0, characters);
    m_marginText = std::move(text);
    syncBars();
    viewport()->update();
}

QString TextView::MarginTextAt(qint64 line) const
{
    return marginWidth() > 0 && line >= 0 && line < m_store.LineCount() ? m_marginText(line, m_store.LineAt(line).stamp)
                                                                          : QString();
}

// Made for every row painted, so without QDateTime's formatting: local time is the stamp plus
// the zone's offset, which changes only at whole quarter hours of UTC (every zone's offset and
// change since 1980 is a multiple of 15 minutes), so one conversion serves a quarter hour.
QString TextView::ArrivalTime(qint64 stamp)
{
    if (stamp == kNoStamp)
        return {};
    constexpr qint64 kQuarter = 15 * 60 * 1000, kDay = 24 * 60 * 60 * 1000;
    thread_local qint64 quarter = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    const qint64 q = stamp >= 0 ? stamp / kQuarter : (stamp + 1) / kQuarter - 1;
    if (q != quarter) {
        quarter = q;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(q * kQuarter).offsetFromUtc()) * 1000;
    }
    const qint64 ms = ((stamp + offsetMs) % kDay + kDay) % kDay;
    const int fields[] = {int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60)};
    char text[12];
    for (int i = 0; i < 3; ++i) {
        text[i * 3] = char('0' + fields[i] / 10);
        text[i * 3 + 1] = char('0' + fields[i] % 10);
        text[i * 3 + 2] = i < 2 ? ':' : '.';
    }
    text[9] = char('0' + ms % 1000 / 100);
    text[10] = char('0' + ms % 100 / 10);
    text[11] = char('0' + ms % 10);
    return QString::fromLatin1(text, 12);
}

void TextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int height = m_cells.LineHeight();
    const QRect area = event->rect();
    for (int row = area.top() / height; row <= area.bottom() / height; ++row)
        paintLine(painter, m_firstLine + row, row * height);
}

// One row: its paper, marked matches, the selection, the bytes, the caret, the margin.
void TextView::paintLine(QPainter &painter, qint64 line, int y)
{
    const QPalette &colours = palette();
    const int width = viewport()->width();
    const int height = m_cells.LineHeight();
    const int margin = marginWidth();
    const qreal cell = m_cells.CellWidth();
    painter.fillRect(QRect(0, y, width, height), colours.color(QPalette::Base));
    if (line < m_store.LineCount()) {
        const TextStore::Line text = m_store.LineAt(line);
        const qint64 start = m_store.LineStart(line);
        const qint64 next = line + 1 < m_store.LineCount() ? m_store.LineStart(line + 1) : m_store.ByteSize();
        const bool composing = !m_preedit.isEmpty() && m_store.LineOf(m_caret) == line;
        const qint64 caretColumn = m_caret - start;
        const qreal x0 = margin + kPad - m_xOffset;
        const auto columnsX = [&](qint64 column) {
            return x0 + qreal(column + (composing && column > caretColumn ? m_preedit.size() : 0)) * cell;
        };
        const auto span = [&](qint64 from, qint64 to) { // bytes [from, to) of this row, a line end as a cell
            const qint64 a = std::max(from, start) - start;
            const qint64 b = std::min(to, next) - start;
            const qint64 end = b > qint64(text.bytes.size()) ? qint64(text.bytes.size()) + 1 : b;
            return QRectF(columnsX(a), y, columnsX(end) - columnsX(a), height);
        };
        for (const Range &r : m_highlights)
            if (r.to > start && r.from < next)
                painter.fillRect(span(r.from, r.to), kx4::MatchMarkColour(colours));
        const Range selected = Selection();
        const bool hasSelected = selected.to > start && selected.from < next && selected.from < selected.to;
        if (hasSelected)
            painter.fillRect(span(selected.from, selected.to), colours.color(QPalette::Highlight));

        // Only the cells on screen are drawn; a composing line is drawn whole around its preedit.
        const qint64 firstColumn = composing ? 0 : std::max<qint64>(0, qint64((margin - x0) / cell));
        const qint64 columns = composing ? qint64(text.bytes.size()) : qint64((width - x0) / cell) + 2 - firstColumn;
        const std::string_view shown = firstColumn < qint64(text.bytes.size())
            ? text.bytes.substr(std::size_t(firstColumn), std::size_t(std::max<qint64>(0, columns))) : std::string_view();
        const auto drawBytes = [&](const QColor &colour) {
            painter.setPen(colour);
            if (!composing) {
                m_cells.Draw(painter, QPointF(x0 + qreal(firstColumn) * cell, y + m_cells.Ascent()), shown);
                return;
            }
            const auto before = std::size_t(std::clamp<qint64>(caretColumn, 0, qint64(text.bytes.size())));
            m_cells.Draw(painter, QPointF(x0, y + m_cells.Ascent()), text.bytes.substr(0, before));
            m_cells.Draw(painter, QPointF(x0 + qreal(qint64(before) + m_preedit.size()) * cell, y + m_cells.Ascent()),
                         text.bytes.substr(before));
        };
        drawBytes(colours.color(QPalette::Text));
        if (hasSelected) {
            painter.save();
            painter.setClipRect(span(selected.from, selected.to));
            drawBytes(colours.color(QPalette::HighlightedText));
            painter.restore();
        }
        if (composing) {
            QFont underlined = m_cells.Font();
            underlined.setUnderline(true);
            painter.setFont(underlined);
            painter.setPen(colours.color(QPalette::Text));
            painter.drawText(QPointF(x0 + qreal(caretColumn) * cell, y + m_cells.Ascent()), m_preedit);
        }
        if (hasFocus() && m_caretShown && m_store.LineOf(m_caret) == line) {
            const qreal x = x0 + qreal(caretColumn + (composing ? m_preedit.size() : 0)) * cell;
            painter.fillRect(QRectF(x, y, 1, height), colours.color(QPalette::Text));
        }
        if (margin > 0)
            paintMargin(painter, line, text.stamp, y);
    } else if (margin > 0) {
        painter.fillRect(QRect(0, y, margin, height), colours.color(QPalette::Window));
    }
}

// The margin's cells, drawn as the text's are (nothing shaped), right-aligned; what does not
// fit loses its first cells.
void TextView::paintMargin(QPainter &painter, qint64 line, qint64 stamp, int y)
{
    const int margin = marginWidth();
    painter.fillRect(QRect(0, y, margin, m_cells.LineHeight()), palette().color(QPalette::Window));
    const QByteArray text = m_marginText(line, stamp).toLatin1();
    const qsizetype shown = std::min<qsizetype>(text.size(), m_marginCells);
    if (shown == 0)
        return;
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const qreal x = margin - kPad - qreal(shown) * m_cells.CellWidth();
    m_cells.Draw(painter, QPointF(x, y + m_cells.Ascent()),
                 std::string_view(text.constData() + text.size() - shown, std::size_t(shown)));
}

void TextView::resizeEvent(QResizeEvent *)
{
    if (Following())
        m_firstLine = bottomFirstLine();
    m_firstLine = std::min(m_firstLine, bottomFirstLine());
    syncBars();
    viewport()->update();
}

void TextView::blink()
{
    m_caretShown = !m_caretShown;
    viewport()->update(CellRect(m_caret).adjusted(-1, 0, 1, 0));
}

void TextView::focusInEvent(QFocusEvent *event)
{
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0)
        m_blink.start(flash / 2);
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    m_blink.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void TextView::showEvent(QShowEvent *event)
{
    window()->removeEventFilter(this);
    window()->installEventFilter(this);
    drawWhole();
    QAbstractScrollArea::showEvent(event);
}

void TextView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_baseFont = font();
        useFont();
    } else if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

// The scroll bars show the lines as they are before the operator takes them; a window shown
// again after being minimised is drawn whole.
bool TextView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalScrollBar() || watched == horizontalScrollBar()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)
            syncBars();
    } else if (watched == window() && event->type() == QEvent::WindowStateChange && showing()) {
        drawWhole();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool TextView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Wheel)
        syncBars();
    return QAbstractScrollArea::viewportEvent(event);
}
