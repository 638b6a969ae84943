#pragma once
// The text view: a scroll area that draws a TextStore's lines in a fixed-pitch font, one byte
// one cell of Latin-1 (glyphcells.h), without wrapping, in the palette's Base, Text, Highlight
// and HighlightedText colours (rowpainter.h), and lets the operator edit them as plain text.
//
// How it draws
// - Received lines go into the store at once; the screen catches up in pictures, at most
//   one every kPictureMs while lines come in. While the view follows the newest line, a
//   picture moves the pixels already drawn up (viewport()->scroll()) and paints only the new
//   lines. The scroll bars catch up every kBarsMs, not with every picture.
// - Nothing is painted, and no timer runs for appends, while the view is hidden or its
//   window minimised; lines still gather, and the view is drawn whole when shown again.
// - It follows the newest line until the operator scrolls up, selects text or drags a
//   selection, and again once they scroll back to the bottom with nothing selected
//   (followrule.h). A view that gets shorter, taller or zoomed while following keeps its
//   newest line on screen.
// - The store tells the view of its changes (storereader.h): appended lines start the
//   picture's and the scroll bars' timers.
// - A caret after the last received line (with nothing selected, not in an open typed line)
//   stays after the newest one, so what the operator types at the end comes after the lines
//   received before it. Lines are in the store the moment they arrive: no edit can come
//   before a line received earlier.
//
// What the operator can do: type anywhere (a character Latin-1 lacks becomes '?'), Backspace
// and Delete (a line end goes whole), select by mouse (drag with auto-scroll, double-click a
// word, triple-click a line), Shift with the caret keys, Ctrl+A; cut, copy, paste (line ends
// made CR LF), the X11 primary selection and middle-click paste; caret keys, Page Up/Down,
// Ctrl+Home/End; input methods and dead keys; zoom with Ctrl+wheel. Enter inserts nothing, and
// no key with Ctrl, Alt or Meta types: those are the window's (its zoom keys among them). The
// context menu has the edit commands. No other editor command exists (nothing cuts,
// duplicates, swaps or changes the case of a line by a key), and no edit is undone: that would
// need a record of the received text the operator deletes. Only a whole clear can be taken
// back (Clear(true), UndoClear()). Copies (the clipboard, the primary selection) carry the
// platform's line ends (platform/viewtext.h, CopyText); the store keeps its CR LFs.
//
// Functions
//   Store()                      the bytes, read only.
//   AppendLine(line, stamp)      a received line at the end; false when memory ran out (the
//                                view is then unchanged).
//   AppendFromReserve(line)      a line of the program's own, from the store's reserve when the
//                                memory is gone (TextStore::AppendFromReserve).
//   Clear(keep)                  empties the view; with `keep` what it held stays aside
//                                (TextStore::ClearKeeping) for UndoClear(), else it is gone.
//   UndoClear()                  puts what the last kept clear emptied back ahead of the
//                                lines that came since; the same lines stay on screen unless
//                                the view follows. False when nothing is kept or no memory.
//   KeptForUndo(), DropUndo()    what is kept for it (bytes and line index); frees it.
//   Caret(), Anchor(), Selection(), SetSelection(anchor, caret), SelectedBytes()
//   Cut(), Copy(), Paste(), DeleteSelection(), SelectAll()   the context menu's commands.
//   FirstVisibleLine(), LinesOnScreen(), ScrolledToBottom(), Following()
//   PictureDue()                 appended lines wait for their picture.
//   ZoomIn(n), ZoomOut(n), ZoomTo(z), Zoom()   in steps of one point, like the wheel.
//   CellRect(position), PositionAt(point)       in the viewport's coordinates.
//   SetHighlights(ranges)        byte ranges drawn marked where they are on screen (matches);
//                                the same ranges again repaint nothing.
//   ShowRange(range, select)     scrolls the range into view (selects it) and stops following
//                                until the operator scrolls back to the bottom.
//   HoldPosition(held)           while held (a find bar shows a match) the view never follows.
//   SetMargin(characters, text)  a left margin of that many cells with text(line, stamp) per
//                                line, right-aligned in the view's zoomed font; 0 removes it.
//                                It is no part of the text: selection, copying and the store
//                                do not see it. MarginTextAt(line): what it shows for a line.
//   ArrivalTime(stamp)           "hh:mm:ss.zzz" in local time (kArrivalTimeCells), empty for
//                                kNoStamp.

#include "textview/followrule.h"
#include "textview/rowpainter.h"
#include "textview/widestline.h"
#include "textview/textstore.h"

#include "platform/arrivaltime.h"
#include "receiver/receivestate.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace kx4 {

inline constexpr int kPictureMs = 66; // at most 15 pictures a second; a line shows within 70 ms of its read
inline constexpr int kBarsMs = 250;   // the scroll bars four times a second
// No device line is longer than the interpreter's line buffer: the view scrolls that far.
inline constexpr int kWidestLine = int(kLineBufferSize);
inline constexpr qint64 kRemeasureBytes = 8 << 20; // an edit has the widest line found again up to here
inline constexpr int kArrivalTimeCells = kx4::kClockTextCells;

class TextView final : public QAbstractScrollArea, private kx4::StoreReader {
    Q_OBJECT
public:
    using Range = kx4::TextRange;
    using MarginText = kx4::RowPainter::MarginText;

    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    const TextStore &Store() const { return m_store; }
    bool AppendLine(std::string_view line, qint64 stamp = kNoStamp);
    bool AppendFromReserve(std::string_view line); // the program's own, when memory is gone
    void Clear(bool keep = false);
    bool UndoClear();
    qint64 KeptForUndo() const { return m_store.KeptFootprint(); }
    void DropUndo() { m_store.DropKept(); }

    qint64 Caret() const { return m_caret; }
    qint64 Anchor() const { return m_anchor; }
    bool HasSelection() const { return m_caret != m_anchor; }
    Range Selection() const;
    void SetSelection(qint64 anchor, qint64 caret);
    std::string SelectedBytes() const;

    void Cut();
    void Copy();
    void Paste();
    void DeleteSelection();
    void SelectAll();

    qint64 FirstVisibleLine() const { return m_firstLine; }
    int LinesOnScreen() const;
    bool ScrolledToBottom() const;
    bool Following() const;
    bool PictureDue() const { return m_picture.isActive(); }

    void ZoomIn(int steps = 1) { ZoomTo(m_zoom + steps); }
    void ZoomOut(int steps = 1) { ZoomTo(m_zoom - steps); }
    void ZoomTo(int zoom);
    int Zoom() const { return m_zoom; }

    QRect CellRect(qint64 position) const;
    qint64 PositionAt(QPoint point) const;

    void SetHighlights(std::vector<Range> ranges);
    void ShowRange(Range range, bool select);
    void HoldPosition(bool held);
    void SetMargin(int characters, MarginText text);
    QString MarginTextAt(qint64 line) const;
    static QString ArrivalTime(qint64 stamp);
    void ShowHex(bool shown);
    bool HexShown() const { return m_hex; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StoreChanged(kx4::StoreChange change) override;
    bool append(const std::function<bool()> &intoStore); // the line put into the store by the call
    // Drawing and scrolling (textview.cpp)
    const GlyphCells &cells() const { return m_painter.Cells(); }
    bool showing() const;
    void picture();
    void drawWhole();
    void syncBars();
    void scrollToLine(qint64 first);
    void setXOffset(int x);
    void updateLines(qint64 from, qint64 to);
    void useFont();
    void keepNewestInView();
    void catchUpWhenFollowing();
    int textWidth() const;
    qint64 hexColumn() const;
    qint64 bottomFirstLine() const;
    void ensureCaretVisible();
    void operatorScrolled();
    void blink();

    // Editing (textviewediting.cpp)
    void replace(qint64 from, qint64 to, std::string_view bytes);
    void insertText(const QString &text);
    void moveCaret(qint64 position, bool extend);
    bool moveByKey(QKeyEvent *event);
    bool editByKey(QKeyEvent *event);
    qint64 lineMove(qint64 lines) const;
    void selectionChanged();
    void pastePrimary(QPoint point);
    void autoScroll();
    QMenu *editMenu();
    void noteCaretMoved();

    TextStore m_store;
    kx4::RowPainter m_painter{m_store};
    QFont m_baseFont;
    int m_zoom = 0;
    kx4::WidestLine m_widest{kRemeasureBytes, kWidestLine};
    bool m_hex = false; // each line's bytes also as hex, beside the text

    qint64 m_caret = 0;
    qint64 m_anchor = 0;
    qint64 m_column = 0; // where Up and Down aim, in cells
    QString m_preedit;

    qint64 m_firstLine = 0;
    int m_xOffset = 0;           // pixels the text is scrolled to the left
    qint64 m_paintedLines = 1;   // the store's line count when the screen last caught up
    qint64 m_paintedBytes = 0;   // and its size, for the accessible insert notice
    kx4::FollowRule m_follow;
    bool m_syncingBars = false;
    bool m_caretShown = true;
    QPoint m_dragPoint;
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickPoint;

    QTimer m_picture;
    QTimer m_bars;
    QTimer m_blink;
    QTimer m_autoScroll;
};

} // namespace kx4
