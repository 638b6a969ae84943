// The operator's editing in the text view: keys, mouse, input methods, clipboard, menu.

#include "textview/caretmoves.h"
#include "textview/textview.h"

#include "platform/viewtext.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>

namespace kx4 {

namespace {

// The X11 primary selection: the view's selection when it was made, read only when another
// program asks for it, so selecting a whole full view copies nothing. Empty once the view is
// gone or edited.
class SelectionMimeData final : public QMimeData {
public:
    // The edit count taken here lets retrieveData tell whether the store has changed since the
    // selection was made.
    SelectionMimeData(const TextView &view, TextView::Range range)
        : m_view(&view), m_range(range), m_edits(view.Store().EditCount())
    {
    }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString &type) const override { return type == QLatin1String("text/plain"); }

protected:
    QVariant retrieveData(const QString &type, QMetaType) const override
    {
        if (!hasFormat(type))
            return {};
        // QPointer turns null once the view is destroyed, and any edit may shift the bytes the
        // range pointed at, so both cases give an empty string instead of stale text.
        if (!m_view || m_view->Store().EditCount() != m_edits)
            return QString();
        return CopyText(m_view->Store().Bytes(m_range.from, m_range.to));
    }

private:
    QPointer<const TextView> m_view;
    TextView::Range m_range;
    quint64 m_edits;
};

// Keys with these are commands (the menu's access keys among them), never typing; AltGr is not
// among them on X11.
constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Rejects C0 controls, DEL and the C1 range 0x80..0x9f; the empty string is not printable either,
// so keys without text never type.
bool printable(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            return false;
    return !text.isEmpty();
}

} // namespace

TextView::Range TextView::Selection() const
{
    // Anchor and caret are ordered here: anchor 10 with caret 4 gives {4,10}.
    return {std::min(m_caret, m_anchor), std::max(m_caret, m_anchor)};
}

void TextView::SetSelection(qint64 anchor, qint64 caret)
{
    // Both ends are clamped to [0, ByteSize]; the column is the caret's offset within its line, so
    // caret 12 on a line starting at 8 gives column 4, which vertical moves later reuse.
    m_anchor = std::clamp<qint64>(anchor, 0, m_store.ByteSize());
    m_caret = std::clamp<qint64>(caret, 0, m_store.ByteSize());
    m_column = m_caret - m_store.LineStart(m_store.LineOf(m_caret));
    selectionChanged();
}

std::string TextView::SelectedBytes() const
{
    const Range r = Selection();
    return m_store.Bytes(r.from, r.to);
}

// The one way the operator's edits reach the store. Memory that runs out refuses the edit.
void TextView::replace(qint64 from, qint64 to, std::string_view bytes)
{
    // An empty replacement is a no-op, so callers can pass an empty selection without producing
    // events.
    if (from == to && bytes.empty())
        return;
    const bool tell = QAccessible::isActive();
    // The removed text must be read before Replace changes the store; it is copied only when an
    // assistive tool listens.
    const QString removed = tell ? QString::fromLatin1(m_store.Bytes(from, to)) : QString();
    // On refusal the caret, selection and assistive tools see no change at all.
    if (!m_store.Replace(from, to, bytes)) {
        QApplication::beep();
        return;
    }
    // The caret collapses just after the inserted bytes: replacing 5..9 with 3 bytes leaves the
    // caret at 8.
    m_caret = m_anchor = from + qint64(bytes.size());
    m_column = m_caret - m_store.LineStart(m_store.LineOf(m_caret));
    if (tell) {
        // A replacement is reported as a removal followed by an insertion, both at from.
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, int(from), removed);
            QAccessible::updateAccessibility(&event);
        }
        if (!bytes.empty()) {
            QAccessibleTextInsertEvent event(this, int(from),
                                             QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
            QAccessible::updateAccessibility(&event);
        }
    }
    ensureCaretVisible();
    viewport()->update();
    noteCaretMoved();
}

void TextView::insertText(const QString &text)
{
    const Range r = Selection();
    // With an empty selection this is a plain insert at the caret; otherwise the typed text
    // replaces the selection.
    replace(r.from, r.to, WithCrLf(ViewBytes(text)));
}

void TextView::DeleteSelection()
{
    const Range r = Selection();
    replace(r.from, r.to, {});
}

void TextView::Copy()
{
    if (HasSelection())
        QGuiApplication::clipboard()->setText(CopyText(SelectedBytes()));
}

void TextView::Cut()
{
    // Without a selection, Copy does nothing and replace skips the empty range, so Cut changes
    // nothing.
    Copy();
    DeleteSelection();
}

void TextView::Paste()
{
    insertText(QGuiApplication::clipboard()->text());
}

void TextView::SelectAll()
{
    SetSelection(0, m_store.ByteSize());
}

void TextView::pastePrimary(QPoint point)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    const QString text = clipboard->text(QClipboard::Selection); // before the click drops the selection
    // Moving without extending collapses any selection, so the pasted text is inserted at the
    // click point and replaces nothing.
    moveCaret(PositionAt(point), false);
    insertText(text);
}

void TextView::moveCaret(qint64 position, bool extend)
{
    // m_column is left unchanged here; callers that need it, such as moveByKey, set it afterwards.
    m_caret = std::clamp<qint64>(position, 0, m_store.ByteSize());
    if (!extend)
        m_anchor = m_caret;
    ensureCaretVisible();
    selectionChanged();
}

// The primary selection, assistive tools and the input method learn of it; a view that
// follows again catches up.
void TextView::selectionChanged()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Nothing is published while dragging; mouseReleaseEvent calls this again after the drag ends,
    // so a drag sets the primary selection once. The clipboard takes ownership of the mime data.
    if (HasSelection() && !m_follow.Dragging() && clipboard->supportsSelection())
        clipboard->setMimeData(new SelectionMimeData(*this, Selection()), QClipboard::Selection);
    if (QAccessible::isActive()) {
        const Range r = Selection();
        QAccessibleTextSelectionEvent event(this, int(r.from), int(r.to));
        event.setCursorPosition(int(m_caret));
        QAccessible::updateAccessibility(&event);
    }
    noteCaretMoved();
    viewport()->update();
    catchUpWhenFollowing();
}

void TextView::noteCaretMoved()
{
    // Every caret move shows the caret at once.
    m_caretShown = true;
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    if (QAccessible::isActive()) {
        // Assistive offsets are int, so the caret is capped at INT_MAX.
        QAccessibleTextCursorEvent event(this, int(std::min<qint64>(m_caret, INT_MAX)));
        QAccessible::updateAccessibility(&event);
    }
}

qint64 TextView::lineMove(qint64 lines) const
{
    const qint64 line = std::clamp<qint64>(m_store.LineOf(m_caret) + lines, 0, m_store.LineCount() - 1);
    return m_store.Position(line, m_column);
}

// The caret keys, with Shift extending the selection.
bool TextView::moveByKey(QKeyEvent *event)
{
    using K = QKeySequence;
    // Each entry pairs a move key with its Shift selecting key. The target is computed lazily, so
    // only the matched entry runs, and the page scroll happens only on a page key. keepsColumn
    // marks the vertical moves.
    struct Move {
        K::StandardKey move, select;
        std::function<qint64()> to;
        bool keepsColumn;
    };
    const Range r = Selection();
    const int page = LinesOnScreen();
    const Move moves[] = {
        {K::MoveToNextChar, K::SelectNextChar, [&] { return NextPosition(m_store, m_caret); }, false},
        {K::MoveToPreviousChar, K::SelectPreviousChar, [&] { return PreviousPosition(m_store, m_caret); }, false},
        {K::MoveToNextWord, K::SelectNextWord, [&] { return NextWordStart(m_store, m_caret); }, false},
        {K::MoveToPreviousWord, K::SelectPreviousWord, [&] { return PreviousWordStart(m_store, m_caret); }, false},
        {K::MoveToNextLine, K::SelectNextLine, [&] { return lineMove(1); }, true},
        {K::MoveToPreviousLine, K::SelectPreviousLine, [&] { return lineMove(-1); }, true},
        {K::MoveToNextPage, K::SelectNextPage, [&] { scrollToLine(m_firstLine + page); return lineMove(page); }, true},
        {K::MoveToPreviousPage, K::SelectPreviousPage, [&] { scrollToLine(m_firstLine - page); return lineMove(-page); }, true},
        {K::MoveToStartOfLine, K::SelectStartOfLine, [&] { return m_store.LineStart(m_store.LineOf(m_caret)); }, false},
        {K::MoveToEndOfLine, K::SelectEndOfLine, [&] { return m_store.LineEnd(m_store.LineOf(m_caret)); }, false},
        {K::MoveToStartOfDocument, K::SelectStartOfDocument, [] { return qint64(0); }, false},
        {K::MoveToEndOfDocument, K::SelectEndOfDocument, [&] { return m_store.ByteSize(); }, false},
    };
    for (const Move &m : moves) {
        // The selecting key is checked first; a key matching neither binding is skipped.
        const bool extend = event->matches(m.select);
        if (!extend && !event->matches(m.move))
            continue;
        qint64 to = m.to();
        if (!extend && HasSelection() && (m.move == K::MoveToNextChar || m.move == K::MoveToPreviousChar))
            to = m.move == K::MoveToNextChar ? r.to : r.from; // an arrow first drops the selection at its end
        // Vertical moves restore the column saved before moving, so going down from column 20
        // through a 5-byte line and on to a long one returns to column 20.
        const qint64 column = m_column;
        moveCaret(to, extend);
        m_column = m.keepsColumn ? column : m_caret - m_store.LineStart(m_store.LineOf(m_caret));
        return true;
    }
    return false;
}

bool TextView::editByKey(QKeyEvent *event)
{
    using K = QKeySequence;
    // Shift and Keypad are ignored, so Backspace with any other modifier is not handled here as a
    // plain Backspace.
    const bool shiftOnly = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (event->matches(K::SelectAll))
        SelectAll();
    else if (event->matches(K::Copy))
        Copy();
    else if (event->matches(K::Cut))
        Cut();
    else if (event->matches(K::Paste))
        Paste();
    else if (event->matches(K::DeleteStartOfWord))
        replace(HasSelection() ? Selection().from : PreviousWordStart(m_store, m_caret), HasSelection() ? Selection().to : m_caret, {});
    else if (event->matches(K::DeleteEndOfWord))
        replace(HasSelection() ? Selection().from : m_caret, HasSelection() ? Selection().to : NextWordStart(m_store, m_caret), {});
    else if (event->matches(K::Delete))
        HasSelection() ? DeleteSelection() : replace(m_caret, NextPosition(m_store, m_caret), {});
    else if (event->key() == Qt::Key_Backspace && shiftOnly)
        HasSelection() ? DeleteSelection() : replace(PreviousPosition(m_store, m_caret), m_caret, {});
    else
        return false;
    return true;
}

bool TextView::event(QEvent *event)
{
    // Keys the view takes are not taken as the window's shortcuts first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)
            || key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Delete)
            || (printable(key->text()) && !(key->modifiers() & kCommandModifiers))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    // Moves are tried before edits, and edits before typing, so a key bound to a move never
    // inserts text.
    if (moveByKey(event) || editByKey(event))
        return event->accept();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return event->accept(); // Enter inserts nothing
    if (printable(event->text()) && !(event->modifiers() & kCommandModifiers)) {
        insertText(event->text());
        return event->accept();
    }
    // Ignored keys go on to the parent widget.
    event->ignore();
}

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    Range r = Selection();
    // The replacement offsets are relative to the caret and are honoured only without a selection:
    // caret 10 with start -2 and length 2 replaces 8..10.
    if (!HasSelection() && event->replacementLength() > 0) {
        r.from = std::clamp<qint64>(m_caret + event->replacementStart(), 0, m_store.ByteSize());
        r.to = std::clamp<qint64>(r.from + event->replacementLength(), r.from, m_store.ByteSize());
    }
    QString commit = event->commitString();
    // Unlike printable, this strips only C0 controls and DEL and keeps 0x80..0x9f.
    commit.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (!commit.isEmpty() || r.from < r.to)
        replace(r.from, r.to, ViewBytes(commit));
    // The preedit string is only drawn; it never enters the store.
    m_preedit = event->preeditString();
    viewport()->update();
    event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const qint64 line = m_store.LineOf(m_caret);
    const qint64 start = m_store.LineStart(line);
    switch (query) {
    case Qt::ImEnabled: return true;
    // The cursor rectangle is narrowed to one pixel at the caret's cell.
    case Qt::ImCursorRectangle: return CellRect(m_caret).adjusted(0, 0, 1 - CellRect(m_caret).width(), 0);
    case Qt::ImFont: return cells().Font();
    // Positions are relative to the caret's line, so an anchor on another line is clamped to this
    // line's start or end.
    case Qt::ImCursorPosition: return int(m_caret - start);
    case Qt::ImAnchorPosition:
        return int(std::clamp<qint64>(m_anchor, start, m_store.LineEnd(line)) - start);
    case Qt::ImSurroundingText: {
        const std::string_view text = m_store.LineAt(line).bytes;
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    case Qt::ImCurrentSelection:
        // A selection over 4096 bytes is reported as empty.
        return Selection().to - Selection().from <= 4096 ? QString::fromLatin1(SelectedBytes()) : QString();
    case Qt::ImHints: return int(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::MiddleButton)
        return pastePrimary(point);
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const qint64 at = PositionAt(point);
    const QStyleHints *hints = QGuiApplication::styleHints();
    // A press within the double-click interval and within the drag distance of the double click
    // counts as a third click.
    if (m_sinceDoubleClick.isValid() && m_sinceDoubleClick.elapsed() < hints->mouseDoubleClickInterval()
        && (point - m_doubleClickPoint).manhattanLength() < hints->startDragDistance()) {
        // Invalidating the timer makes a fourth click start over as a single click.
        m_sinceDoubleClick.invalidate();
        const qint64 line = m_store.LineOf(at); // the third click takes the line with its end
        SetSelection(m_store.LineStart(line), line + 1 < m_store.LineCount() ? m_store.LineStart(line + 1) : m_store.ByteSize());
        return;
    }
    // Every left press starts a drag; with Shift the drag extends from the existing anchor.
    m_follow.SetDragging(true);
    m_dragPoint = point;
    moveCaret(at, event->modifiers() & Qt::ShiftModifier);
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_follow.Dragging() || !(event->buttons() & Qt::LeftButton))
        return;
    m_dragPoint = event->position().toPoint();
    const QRect inside = viewport()->rect();
    // Inside the viewport the caret follows the pointer; outside it the timer takes over, and it
    // is started only once.
    if (inside.contains(m_dragPoint)) {
        m_autoScroll.stop();
        moveCaret(PositionAt(m_dragPoint), true);
    } else if (!m_autoScroll.isActive()) {
        autoScroll();
        m_autoScroll.start();
    }
}

// A drag beyond the view's edge scrolls it a line (or a few cells) at a time.
void TextView::autoScroll()
{
    // The timer stops itself once the drag has ended.
    if (!m_follow.Dragging())
        return m_autoScroll.stop();
    const QRect inside = viewport()->rect();
    if (m_dragPoint.y() < inside.top())
        scrollToLine(m_firstLine - 1);
    else if (m_dragPoint.y() > inside.bottom())
        scrollToLine(m_firstLine + 1);
    // Horizontal scrolling moves three cells at a time, and the right side is kept within the
    // scroll bar's maximum.
    if (m_dragPoint.x() < inside.left())
        setXOffset(m_xOffset - 3 * int(cells().CellWidth()));
    else if (m_dragPoint.x() > inside.right())
        setXOffset(std::min(m_xOffset + 3 * int(cells().CellWidth()), horizontalScrollBar()->maximum()));
    // The point is clamped into the viewport, so PositionAt gets the edge cell nearest the
    // pointer.
    const QPoint clamped(std::clamp(m_dragPoint.x(), inside.left(), inside.right()),
                         std::clamp(m_dragPoint.y(), inside.top(), inside.bottom()));
    moveCaret(PositionAt(clamped), true);
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_follow.Dragging())
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_autoScroll.stop();
    const QRect inside = viewport()->rect();
    const QPoint at = event->position().toPoint();
    moveCaret(PositionAt(QPoint(std::clamp(at.x(), inside.left(), inside.right()),
                                std::clamp(at.y(), inside.top(), inside.bottom()))), true);
    // Dragging is cleared before selectionChanged so that this call publishes the primary
    // selection.
    m_follow.SetDragging(false);
    selectionChanged();
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // Ending the drag lets the word selection be published through SetSelection.
    m_follow.SetDragging(false);
    const auto [from, to] = WordAround(m_store, PositionAt(event->position().toPoint()));
    // The timer and point start the window for a third click.
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position().toPoint();
    SetSelection(from, to);
}

void TextView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch is 120 units; a smaller delta such as 60 gives 0 steps and no zoom, but
        // the event is still accepted, so it does not scroll.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            ZoomIn(steps);
        return event->accept();
    }
    QAbstractScrollArea::wheelEvent(event);
}

QMenu *TextView::editMenu()
{
    auto *menu = new QMenu(this);
    const bool selected = HasSelection();
    // The tab shows the native shortcut beside the label; the action has no shortcut bound, so the
    // keys still arrive through keyPressEvent.
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, bool enabled, void (TextView::*command)()) {
        QAction *action = menu->addAction(text + QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    add(QStringLiteral("Cu&t"), QKeySequence::Cut, selected, &TextView::Cut);
    add(QStringLiteral("&Copy"), QKeySequence::Copy, selected, &TextView::Copy);
    // Paste is enabled only when the clipboard holds text.
    add(QStringLiteral("&Paste"), QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), &TextView::Paste);
    add(QStringLiteral("&Delete"), QKeySequence::Delete, selected, &TextView::DeleteSelection);
    menu->addSeparator();
    add(QStringLiteral("Select &All"), QKeySequence::SelectAll, m_store.ByteSize() > 0, &TextView::SelectAll);
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = editMenu();
    // The menu deletes itself once closed, because popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace kx4
