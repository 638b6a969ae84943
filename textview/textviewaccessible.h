#pragma once
// The text view for assistive tools (screen readers) through Qt's accessible text interface:
// the store's bytes as Latin-1 characters, one per byte, the caret, the selection, and each
// character's place on screen. Lines, words and characters are answered from the store
// directly, so no tool's question copies the whole view.
//
// Functions
//   InstallTextViewAccessible()   installs the factory once; every TextView calls it.

#include <QAccessibleWidget>

namespace kx4 {

class TextView;

void InstallTextViewAccessible();

class TextViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextViewAccessible(TextView *view);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    using QAccessibleWidget::text; // the widget's texts by role stay beside the range's
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    TextView *view() const;
    // The unit of `boundary` that holds `offset`: [from, to).
    std::pair<int, int> unitAt(int offset, QAccessible::TextBoundaryType boundary) const;
};

} // namespace kx4
