/*
 * Exposes a TextView to Qt's accessibility as editable, multi-line, selectable text. A factory
 * installed once builds this interface for TextView widgets. Each query reads the view's store,
 * caret and selection at the moment it is asked: one byte counts as one Latin-1 character, and
 * 64-bit positions are capped to int. The at, before and after queries all go through unitAt,
 * which finds the character, word or line around an offset.
 */
#include "textview/textviewaccessible.h"

#include "textview/caretmoves.h"
#include "textview/textview.h"

namespace kx4 {

namespace {

// The class name must match exactly, so a subclass of TextView reports its own class name and gets
// no interface from this factory.
QAccessibleInterface *textViewFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(TextView::staticMetaObject.className()) && object && object->isWidgetType())
        return new TextViewAccessible(static_cast<TextView *>(object));
    return nullptr;
}

// Accessible offsets are int, so a position past INT_MAX reports as INT_MAX rather than wrapping
// negative.
int clampedOffset(qint64 position)
{
    return int(std::min<qint64>(position, INT_MAX));
}

} // namespace

void InstallTextViewAccessible()
{
    // A function-local static runs its initializer once even if several views call this, so the
    // factory is registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(textViewFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TextViewAccessible::TextViewAccessible(TextView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}

TextView *TextViewAccessible::view() const
{
    return static_cast<TextView *>(widget());
}

void *TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// Only index 0 exists; any other index, or no selection, yields the empty range 0..0.
void TextViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && view()->HasSelection()) {
        *startOffset = clampedOffset(view()->Selection().from);
        *endOffset = clampedOffset(view()->Selection().to);
    }
}

int TextViewAccessible::selectionCount() const
{
    return view()->HasSelection() ? 1 : 0;
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

// Removing the selection collapses it at the caret, so the caret stays where it was.
void TextViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        view()->SetSelection(view()->Caret(), view()->Caret());
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        view()->SetSelection(startOffset, endOffset);
}

int TextViewAccessible::cursorPosition() const
{
    return clampedOffset(view()->Caret());
}

void TextViewAccessible::setCursorPosition(int position)
{
    view()->SetSelection(position, position);
}

// Each byte becomes one Latin-1 character, which keeps character offsets equal to byte offsets.
QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    return QString::fromLatin1(view()->Store().Bytes(startOffset, endOffset));
}

int TextViewAccessible::characterCount() const
{
    return clampedOffset(view()->Store().ByteSize());
}

std::pair<int, int> TextViewAccessible::unitAt(int offset, QAccessible::TextBoundaryType boundary) const
{
    const TextStore &store = view()->Store();
    // The offset is clamped to [0, ByteSize] first; with a 5-byte store, offset 9 becomes 5 and
    // its character unit is the empty {5,5}.
    const qint64 at = std::clamp<qint64>(offset, 0, store.ByteSize());
    switch (boundary) {
    case QAccessible::CharBoundary:
        return {int(at), int(std::min(at + 1, store.ByteSize()))};
    case QAccessible::WordBoundary: {
        const auto [from, to] = WordAround(store, at);
        return {int(from), int(to)};
    }
    case QAccessible::NoBoundary:
        return {0, characterCount()};
    default: { // sentences and paragraphs are lines here
        // A line's unit runs to the next line's start, so it includes the line's own end bytes;
        // the last line runs to ByteSize.
        const qint64 line = store.LineOf(at);
        const qint64 next = line + 1 < store.LineCount() ? store.LineStart(line + 1) : store.ByteSize();
        return {clampedOffset(store.LineStart(line)), clampedOffset(next)};
    }
    }
}

QString TextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    std::tie(*startOffset, *endOffset) = unitAt(offset, boundaryType);
    return text(*startOffset, *endOffset);
}

QString TextViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                             int *endOffset) const
{
    // The previous unit is the one holding the byte just before this unit's start; a unit [4,6)
    // leads to the unit holding offset 3.
    const int start = unitAt(offset, boundaryType).first;
    if (start == 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TextViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                            int *endOffset) const
{
    // The next unit starts where this one ends; at the end of the text both offsets become
    // characterCount and the text is empty.
    const int end = unitAt(offset, boundaryType).second;
    if (end >= characterCount()) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

QRect TextViewAccessible::characterRect(int offset) const
{
    // CellRect is in viewport coordinates, and assistive tools expect screen coordinates, so only
    // the top-left corner is mapped.
    const QRect cell = view()->CellRect(offset);
    return QRect(view()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

int TextViewAccessible::offsetAtPoint(const QPoint &point) const
{
    return clampedOffset(view()->PositionAt(view()->viewport()->mapFromGlobal(point)));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    view()->ShowRange({startIndex, endIndex}, false);
}

// No formatting is reported: an empty attribute run at the offset itself.
QString TextViewAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

} // namespace kx4
