#pragma once
// The text view's line list over a QScintilla editor. The editor holds the received bytes as
// they are (8-bit, no styles, no undo), so its document bytes are a report file's content:
// every line followed by CR LF.
//
// Added lines gather and reach the editor in one append, and the view moves to them:
// kFlushIntervalMs after the first of them, or at any read of the view, whichever comes first.
// Each append costs the editor far more than the bytes it carries, and every scroll repaints
// all of the visible text (the editor redraws rather than moves it), so a trickle of lines is
// shown about 15 times a second, not once per line or per read. Nothing else holds repainting
// back, so the operator's typing shows at once. In a flood, every kFlushBytes go into the
// editor at once with repainting held until the next flush, which shows them: the editor
// would otherwise redraw after every append. With nothing pending no timer runs.
//
// Lines on their way reach the editor before any edit by the operator (keys, input method,
// mouse, drop, context menu), so what the operator types at the end comes after the lines
// received before it. A caret at the end of the received lines stays at the end.
//
// The view follows the newest line until the operator scrolls up, and again once they scroll
// back to the bottom. Only scrolling decides that: a view that gets shorter, taller or zoomed
// while following keeps its newest line on screen.
//
// Its capacity follows receiver/viewcapacity.h: a full view refuses once, log entries go into
// a reserve above the capacity.

#include "receiver/textlines.h"
#include "receiver/viewcapacity.h"

#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <string>

class QsciScintilla;

inline constexpr int kFlushIntervalMs = 66; // about 15 pictures a second; a line is on screen well within 100 ms
inline constexpr std::size_t kFlushBytes = 256 * 1024;

class RichEditLines final : public QObject, public TextLines {
public:
    explicit RichEditLines(QsciScintilla &editor, qint64 capacity = kTextViewCapacity);

    // Sets the editor up as the text view: 8-bit style-less document, no undo, no margins,
    // no wrapping, a fixed scroll width of the longest line a device can give, fixed-pitch
    // font, Enter inserts nothing.
    static void ConfigureEditor(QsciScintilla &editor);

    void Add(std::string_view line, LineSource source = LineSource::Device) override;
    void AddEntry(std::string_view line) override;
    void Clear() override;
    void SaveToStream(QIODevice &out) const override;
    qint64 ByteSize() const override;

    // Hands the lines added since the last flush to the editor.
    void Flush() const;
    qint64 Length() const;
    bool ScrolledToBottom() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void queue(std::string_view line);
    qint64 added(std::string_view line) const; // bytes `line` adds
    void append() const;
    void reserveFor(qint64 length) const;
    bool editorEndsInOpenLine() const;
    bool caretAtEndOfLines() const;
    void noteCaret() const;
    void bringCaretToEnd();
    void noteScrolling() const;
    void keepFollowing() const;

    QsciScintilla &m_editor;
    ViewCapacity m_capacity;
    mutable bool m_following = true;
    mutable long m_firstLine = 0; // where the view last left its first visible line
    mutable long m_caretLeftAt = -1; // an operator's caret after the received lines, left there
    long m_linesOnScreen = 0;
    mutable std::string m_pending; // lines not yet in the editor, each with its CR LF
    QTimer m_flush;                // hands gathered lines over
    mutable qint64 m_reserved = 0; // bytes the editor's buffer was last grown to
};
