// The text view's drawing, scrolling and following; its editing is in textviewediting.cpp.

#include "textview/textview.h"

#include "textview/markcolour.h"
#include "textview/textviewaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <cmath>

namespace kx4 {

namespace {

// 1 << 16 is 65536 bytes. A larger append sends no insert notice, and a larger restore in
// UndoClear sends none either. A larger Clear still sends its remove notice, but with empty text.
constexpr qint64 kAccessibleNotice = 1 << 16; // appended bytes told to assistive tools, at most

// Uses the named family only when the font database lists it, and otherwise the platform's fixed
// font. Either way the result is forced to fixed pitch at 8 points.
QFont viewFont()
{
    QFont font(QStringLiteral("Lucida Console"));
    // The check goes against the database's family list because a QFont built from a family name
    // keeps reporting that name even when it is not installed.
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
    // The single-shot timer gives one picture per burst of appends: StoreChanged starts it only
    // when it is idle.
    m_picture.setSingleShot(true);
    m_picture.setInterval(kPictureMs);
    connect(&m_picture, &QTimer::timeout, this, [this] { picture(); });
    m_bars.setSingleShot(true);
    m_bars.setInterval(kBarsMs);
    // The bar timer can fire after the view was hidden; then it does nothing, and drawWhole syncs
    // the bars on the next show.
    connect(&m_bars, &QTimer::timeout, this, [this] {
        if (showing())
            syncBars();
    });
    // The blink interval is set when focus arrives (focusInEvent).
    connect(&m_blink, &QTimer::timeout, this, [this] { blink(); });
    // 40 ms is 25 auto-scroll steps a second while the timer runs.
    m_autoScroll.setInterval(40);
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { autoScroll(); });
    // The filters let eventFilter sync a bar's range before a press or wheel on it takes effect.
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    // m_baseFont stays unzoomed; useFont derives the drawn font from it and m_zoom, so zooming
    // never compounds.
    m_baseFont = font();
    useFont();
    Read(m_store);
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

// caretAtEnd is judged before the store grows. For example, with 100 bytes and caret = anchor =
// 100, appending 20 bytes moves both to 120. A failed append returns false before the caret is
// touched.
bool TextView::append(const std::function<bool()> &intoStore)
{
    const qint64 end = m_store.ByteSize();
    const bool caretAtEnd = m_caret == end && m_anchor == end && !m_store.EndsInOpenLine();
    if (!intoStore())
        return false;
    if (caretAtEnd)
        m_caret = m_anchor = m_store.ByteSize();
    return true;
}

// Appended lines wait for the picture; what an edit left is on screen as it is drawn next.
void TextView::StoreChanged(kx4::StoreChange change)
{
    change == kx4::StoreChange::Edited ? m_widest.Edited(m_store) : m_widest.Appended(m_store);
    // After an edit the painted counters take the store as it is, so the next picture treats no
    // edited line as appended and announces none of it as an insert.
    if (change == kx4::StoreChange::Edited) {
        m_paintedLines = m_store.LineCount();
        m_paintedBytes = m_store.ByteSize();
    } else if (showing()) {
        if (!m_picture.isActive())
            m_picture.start();
        if (!m_bars.isActive())
            m_bars.start();
    }
}

void TextView::Clear(bool keep)
{
    // The text is taken before the store empties, because afterwards it is gone. Each byte maps to
    // one Latin-1 character.
    const std::string removed = QAccessible::isActive() && m_store.ByteSize() <= kAccessibleNotice
        ? m_store.Bytes(0, m_store.ByteSize()) : std::string();
    keep ? m_store.ClearKeeping() : m_store.Clear();
    m_widest.Edited(m_store); // a clear that keeps tells no reader
    m_caret = m_anchor = 0;
    m_firstLine = 0;
    m_xOffset = 0;
    m_follow.Left(true); // an empty view is at its bottom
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
    // Size and line count are taken before the restore, so the difference is exactly what came
    // back ahead of the existing lines.
    const qint64 sizeBefore = m_store.ByteSize();
    const qint64 linesBefore = m_store.LineCount();
    const bool following = Following();
    if (!m_store.RestoreKept()) {
        QApplication::beep();
        return false;
    }
    m_widest.Edited(m_store);
    const qint64 added = m_store.ByteSize() - sizeBefore;
    // Caret and anchor point into the lines after the restored block, so they shift by its bytes.
    m_caret += added;
    m_anchor += added;
    // Keeps the same lines on screen. For example, 50 lines before and 250 after move m_firstLine
    // from 10 to 210.
    if (!following)
        m_firstLine += m_store.LineCount() - linesBefore;
    if (QAccessible::isActive() && added <= kAccessibleNotice) {
        QAccessibleTextInsertEvent event(this, 0, QString::fromLatin1(m_store.Bytes(0, added)));
        QAccessible::updateAccessibility(&event);
    }
    // drawWhole resets the painted counters, so the restored bytes, already announced above, are
    // not announced again by picture.
    drawWhole();
    return true;
}

bool TextView::showing() const
{
    // This gate keeps painting and the append timers off while the view is hidden or its window is
    // minimised.
    return isVisible() && !window()->isMinimized();
}

// The screen catches up with the lines appended since the last picture: while following, the
// pixels drawn move up by the new lines and only the rows that changed are painted.
void TextView::picture()
{
    if (!showing())
        return;
    const qint64 changedFrom = m_paintedLines - 1; // the old last line took the first new one
    // Scrolling comes first, so updateLines works from the new m_firstLine and paints only the
    // rows the moved pixels left stale.
    if (Following())
        scrollToLine(bottomFirstLine());
    updateLines(changedFrom, m_store.LineCount());
    m_paintedLines = m_store.LineCount();
    // The insert position is capped at INT_MAX because the event takes an int. If more than the
    // limit arrived, no notice is sent, but the counter still advances.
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
    m_paintedLines = m_store.LineCount();
    m_paintedBytes = m_store.ByteSize();
    keepNewestInView();
}

// The view got shorter, taller, zoomed or shown again: one that follows keeps its newest line
// on screen, and none scrolls beyond the last line.
void TextView::keepNewestInView()
{
    if (Following())
        m_firstLine = bottomFirstLine();
    // This clamp applies even when not following, so a taller view or a shrunken store never
    // leaves blank rows past the last line.
    m_firstLine = std::min(m_firstLine, bottomFirstLine());
    syncBars();
    viewport()->update();
}

void TextView::syncBars()
{
    // While m_syncingBars is set, the scrollContentsBy calls caused by setRange and setValue are
    // ignored. The rollback clears it on every exit.
    const QScopedValueRollback<bool> syncing(m_syncingBars, true);
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, int(std::min<qint64>(bottomFirstLine(), INT_MAX)));
    vertical->setPageStep(LinesOnScreen());
    vertical->setSingleStep(1);
    vertical->setValue(int(std::min<qint64>(m_firstLine, INT_MAX)));
    QScrollBar *horizontal = horizontalScrollBar();
    // The width is at least 1, so the page step is never zero. The horizontal range is however far
    // the text is wider than the area right of the margin.
    const int area = std::max(1, viewport()->width() - m_painter.MarginWidth());
    horizontal->setRange(0, std::max(0, textWidth() - area));
    horizontal->setPageStep(area);
    horizontal->setSingleStep(int(std::ceil(cells().CellWidth())));
    // After the widest line or the hex column goes away, the offset falls back within the new
    // range.
    m_xOffset = std::clamp(m_xOffset, 0, horizontal->maximum());
    horizontal->setValue(m_xOffset);
}

// The target is clamped to 0..bottomFirstLine. Within one screen the pixels are moved and Qt
// paints only the exposed strip; for example, delta 3 with 13-pixel lines is scroll(0, -39). A
// longer jump repaints everything.
void TextView::scrollToLine(qint64 first)
{
    first = std::clamp<qint64>(first, 0, bottomFirstLine());
    const qint64 delta = first - m_firstLine;
    if (delta == 0)
        return;
    m_firstLine = first;
    if (std::abs(delta) <= LinesOnScreen())
        viewport()->scroll(0, int(-delta * cells().LineHeight()));
    else
        viewport()->update();
}

void TextView::setXOffset(int x)
{
    // Only the lower bound is enforced here; syncBars clamps to the bar's maximum.
    x = std::max(0, x);
    if (x != m_xOffset) {
        m_xOffset = x;
        viewport()->update();
    }
}

void TextView::updateLines(qint64 from, qint64 to)
{
    // The extra row covers a partly visible line at the bottom.
    const qint64 rows = viewport()->height() / cells().LineHeight() + 1;
    const qint64 first = std::max<qint64>(from - m_firstLine, 0);
    // For example, with m_firstLine 100, 41 rows, from 139 and to 145, the rows are 39..41, so two
    // rows are repainted.
    const qint64 last = std::min<qint64>(to - m_firstLine, rows);
    if (first < last)
        viewport()->update(QRect(0, int(first) * cells().LineHeight(), viewport()->width(),
                                 int(last - first) * cells().LineHeight()));
}

int TextView::LinesOnScreen() const
{
    // Only whole rows count, and the result is at least 1, so the page step and ShowRange's
    // half-screen stay positive.
    return std::max(1, viewport()->height() / cells().LineHeight());
}

qint64 TextView::bottomFirstLine() const
{
    // For example, 100 lines with 40 on screen give 60; a store shorter than the screen gives 0.
    return std::max<qint64>(0, m_store.LineCount() - LinesOnScreen());
}

bool TextView::ScrolledToBottom() const
{
    return m_firstLine + LinesOnScreen() >= m_store.LineCount();
}

bool TextView::Following() const
{
    return m_follow.Follows(HasSelection());
}

// The widest line held (and its hex when shown), or the caret's column and the caret's cell
// past a longer line being edited.
int TextView::textWidth() const
{
    // Bytes equal cells, so the caret's offset in its line is its column. The +1 keeps the caret's
    // cell past a line end inside the scroll range.
    const qint64 column = m_caret - m_store.LineStart(m_store.LineOf(m_caret));
    qint64 columns = std::max<qint64>(m_widest.Columns(), column + 1);
    // The hex begins at hexColumn, with three cells per byte and no trailing space. A widest line
    // of 10 gives 12 + 30 − 1 = 41 columns.
    if (m_hex)
        columns = std::max(columns, hexColumn() + 3 * m_widest.Columns() - 1);
    return int(std::ceil(qreal(columns) * cells().CellWidth())) + 2 * kCellPad;
}

// Two cells past the widest line, so every line's hex starts in the same column.
qint64 TextView::hexColumn() const
{
    return m_widest.Columns() + 2;
}

void TextView::ShowHex(bool shown)
{
    if (shown == m_hex)
        return;
    m_hex = shown;
    syncBars();
    viewport()->update();
}

void TextView::useFont()
{
    QFont font = m_baseFont;
    // The zoom adds points with a floor of 2. For example, base 8 with zoom −10 would give −2, so
    // 2 is used.
    font.setPointSizeF(std::max(2.0, m_baseFont.pointSizeF() + m_zoom));
    m_painter.SetFont(font);
    keepNewestInView();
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
    // floor and ceil make the rectangle cover a cell whose edges fall between pixels.
    const qreal x = m_painter.TextLeft(m_xOffset) + qreal(position - m_store.LineStart(line)) * cells().CellWidth();
    return QRect(int(std::floor(x)), int(line - m_firstLine) * cells().LineHeight(),
                 int(std::ceil(cells().CellWidth())), cells().LineHeight());
}

qint64 TextView::PositionAt(QPoint point) const
{
    // This is floor division, because C++ division truncates toward zero. y = −1 and y = −h map to
    // row −1, and y = −h−1 maps to −2, so points above the viewport land on lines above.
    const qint64 row = point.y() >= 0 ? point.y() / cells().LineHeight() : -1 - (-point.y() - 1) / cells().LineHeight();
    const qint64 line = std::clamp<qint64>(m_firstLine + row, 0, m_store.LineCount() - 1);
    const qreal x = point.x() - m_painter.TextLeft(m_xOffset);
    // llround picks the nearest cell boundary, so a click on a character's right half goes after
    // it.
    return m_store.Position(line, std::max<qint64>(0, std::llround(x / cells().CellWidth())));
}

void TextView::ensureCaretVisible()
{
    const qint64 firstBefore = m_firstLine;
    const qint64 line = m_store.LineOf(m_caret);
    if (line < m_firstLine)
        scrollToLine(line);
    else if (line >= m_firstLine + LinesOnScreen())
        scrollToLine(line - LinesOnScreen() + 1);
    // The caret is kept four cells inside either horizontal edge when the view scrolls to it.
    const int area = viewport()->width() - m_painter.MarginWidth() - 2 * kCellPad;
    const qreal w = cells().CellWidth();
    const int x = int(qreal(m_caret - m_store.LineStart(line)) * w);
    if (x < m_xOffset)
        setXOffset(x - int(4 * w));
    else if (x + int(w) > m_xOffset + area)
        setXOffset(x + int(w) - area + int(4 * w));
    // A click or a key that does not scroll keeps a view that follows following.
    m_follow.Left(ScrolledToBottom(), m_picture.isActive() && m_firstLine == firstBefore);
    syncBars();
}

// The operator moved a scroll bar (its slider, arrows, the wheel, its keys).
void TextView::scrollContentsBy(int dx, int dy)
{
    // This skips changes syncBars itself makes to the bars.
    if (m_syncingBars)
        return;
    if (dy != 0) {
        const QScrollBar *vertical = verticalScrollBar();
        // The bar's maximum can lag by up to kBarsMs or be capped at INT_MAX, so reaching it goes
        // to the real bottom.
        scrollToLine(vertical->value() == vertical->maximum() ? bottomFirstLine() : vertical->value());
        operatorScrolled();
    }
    if (dx != 0)
        setXOffset(horizontalScrollBar()->value());
}

void TextView::operatorScrolled()
{
    // If scrolling back to the bottom made the view follow again, it catches up now instead of
    // waiting for the timer.
    m_follow.Left(ScrolledToBottom());
    if (Following())
        picture();
    syncBars();
}

void TextView::SetHighlights(std::vector<Range> ranges)
{
    if (m_painter.SetHighlights(std::move(ranges)))
        viewport()->update();
}

void TextView::ShowRange(Range range, bool select)
{
    if (select)
        SetSelection(range.from, range.to);
    const qint64 line = m_store.LineOf(range.from);
    // This centres the line; scrollToLine clamps a negative target to 0.
    scrollToLine(line - LinesOnScreen() / 2);
    const int x = int(qreal(range.from - m_store.LineStart(line)) * cells().CellWidth());
    const int area = viewport()->width() - m_painter.MarginWidth() - 2 * kCellPad;
    // The view scrolls sideways only when the range's start is off screen, and then centres it.
    if (x < m_xOffset || x > m_xOffset + area)
        setXOffset(x - area / 2);
    m_follow.Left(false);
    syncBars();
    viewport()->update();
}

void TextView::HoldPosition(bool held)
{
    m_follow.SetHeld(held);
    catchUpWhenFollowing();
}

// A view that follows again catches up with the lines that came meanwhile.
void TextView::catchUpWhenFollowing()
{
    // A pending picture already covers the catch-up; a hidden view catches up in drawWhole.
    if (Following() && !ScrolledToBottom() && !m_picture.isActive() && showing())
        m_picture.start();
}

void TextView::SetMargin(int characters, MarginText text)
{
    m_painter.SetMargin(characters, std::move(text));
    syncBars();
    viewport()->update();
}

QString TextView::MarginTextAt(qint64 line) const
{
    return m_painter.MarginTextAt(line);
}

QString TextView::ArrivalTime(qint64 stamp)
{
    return stamp == kNoStamp
        ? QString()
        : QString::fromLatin1(kx4::ArrivalText(stamp, kx4::LocalOffsetAt(stamp), kx4::ArrivalForm::Clock));
}

void TextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // The caret is drawn only with focus and in the blink's shown phase. A hex column of 0 means
    // no hex.
    const kx4::RowPainter::Frame frame{m_firstLine, viewport()->width(), m_xOffset, Selection(),
                                       m_caret,     hasFocus() && m_caretShown, m_preedit,
                                       m_hex ? hexColumn() : 0};
    m_painter.Paint(painter, palette(), frame, event->rect());
}

void TextView::resizeEvent(QResizeEvent *)
{
    keepNewestInView();
}

void TextView::blink()
{
    m_caretShown = !m_caretShown;
    // The repaint is widened by a pixel each side so a caret drawn on a cell edge is covered.
    viewport()->update(CellRect(m_caret).adjusted(-1, 0, 1, 0));
}

void TextView::focusInEvent(QFocusEvent *event)
{
    m_caretShown = true;
    // The flash time is a whole on/off cycle, so each toggle takes half. A value of 0 or less
    // means no blinking, and the caret stays shown.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0)
        m_blink.start(flash / 2);
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    // Once focus is gone the caret is not drawn, since the frame requires hasFocus.
    m_blink.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void TextView::showEvent(QShowEvent *event)
{
    window()->removeEventFilter(this);
    // The filter on the window is what lets eventFilter redraw the view after it is restored from
    // minimised.
    window()->installEventFilter(this);
    drawWhole();
    QAbstractScrollArea::showEvent(event);
}

void TextView::changeEvent(QEvent *event)
{
    // A font set from outside becomes the new base, and the current zoom is applied on top of it.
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
    // Syncing before the base class hands the wheel to the bar makes the step use the current line
    // count.
    if (event->type() == QEvent::Wheel)
        syncBars();
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace kx4
