#include "richeditlines.h"

#include "platform/exceptions.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QFontDatabase>
#include <QIODevice>
#include <QMenu>
#include <QScrollBar>

namespace {

constexpr std::string_view kCrLf = "\r\n";

QFont viewFont()
{
    QFont font(QStringLiteral("Lucida Console"));
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Without the hint Qt may substitute a proportional font for a missing family.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(8); // 11 pixels at 96 dots per inch; the editor takes point sizes only
    return font;
}

// A line in the view is never longer than this, so the view scrolls sideways that far.
constexpr std::size_t kWidestLine = 204;

// In pixels at the editor's font and zoom.
void setScrollWidth(QsciScintilla &e)
{
    const std::string widest(kWidestLine, 'M');
    const long width = e.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, QsciScintillaBase::STYLE_DEFAULT,
                                       widest.c_str());
    e.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, static_cast<unsigned long>(width));
}

// The desktop's colours, dark themes included; the editor keeps colours of its own otherwise.
void usePalette(QsciScintilla &e)
{
    const QPalette &palette = e.palette();
    e.setPaper(palette.color(QPalette::Base));
    e.setColor(palette.color(QPalette::Text));
    // Every byte of the style-less document is drawn in style 0, the paper beyond it in the
    // default style; the editor's own setters leave one or the other alone.
    for (const unsigned long style : {0UL, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)}) {
        e.SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, style, palette.color(QPalette::Base));
        e.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, style, palette.color(QPalette::Text));
    }
    e.setCaretForegroundColor(palette.color(QPalette::Text));
    e.setSelectionBackgroundColor(palette.color(QPalette::Highlight));
    e.setSelectionForegroundColor(palette.color(QPalette::HighlightedText));
}

} // namespace

RichEditLines::RichEditLines(QsciScintilla &editor, qint64 capacity)
    : m_editor(editor), m_capacity(capacity)
{
    m_pending.reserve(64 * 1024);
    m_flush.setSingleShot(true);
    m_flush.setInterval(kFlushIntervalMs);
    QObject::connect(&m_flush, &QTimer::timeout, &m_editor, [this] { Flush(); });
    // A new size or zoom changes the range before the view is drawn again.
    QObject::connect(m_editor.verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        const long onScreen = m_editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        if (onScreen != m_linesOnScreen) { // not the range growing with appended lines
            m_linesOnScreen = onScreen;
            keepFollowing();
        }
    });
    QObject::connect(&m_editor, &QsciScintillaBase::SCN_ZOOM, this, [this] {
        setScrollWidth(m_editor); // also lays the new zoom out now
        keepFollowing();
    });
    m_editor.installEventFilter(this);
    m_editor.viewport()->installEventFilter(this);
}

// Sees the operator's edits before the editor does. The context menu's commands run after
// the menu hides, and lines may have arrived while it was open.
bool RichEditLines::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress: // a middle click pastes the selection
    case QEvent::Drop:
    case QEvent::ContextMenu:
        Flush();
        bringCaretToEnd();
        break;
    case QEvent::PaletteChange:
        if (watched == &m_editor)
            usePalette(m_editor);
        break;
    case QEvent::ChildPolished:
        if (auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(event)->child()))
            QObject::connect(menu, &QMenu::aboutToHide, this, [this] {
                Flush();
                bringCaretToEnd();
            });
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RichEditLines::ConfigureEditor(QsciScintilla &e)
{
    const long doc = e.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL,
                                     long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
    e.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, doc);
    e.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, doc);
    e.setUtf8(false);
    e.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    e.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    e.setEolMode(QsciScintilla::EolWindows);
    e.setWrapMode(QsciScintilla::WrapNone);
    for (int margin = 0; margin < 5; ++margin)
        e.setMarginWidth(margin, 0);
    e.SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 0UL);
    // Lines on screen keep their layout while the view scrolls on, instead of being measured
    // again at every repaint.
    e.SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE, long(QsciScintillaBase::SC_CACHE_PAGE));
    e.SendScintilla(QsciScintillaBase::SCI_CLEARCMDKEY, QsciScintillaBase::SCK_RETURN);
    e.SendScintilla(QsciScintillaBase::SCI_CLEARCMDKEY, QsciScintillaBase::SCK_RETURN
                                                            | (QsciScintillaBase::SCMOD_SHIFT << 16));
    e.setFont(viewFont());
    setScrollWidth(e);
    usePalette(e);
    e.setCursor(Qt::IBeamCursor);
}

void RichEditLines::Add(std::string_view line, LineSource)
{
    switch (m_capacity.AdmitLine(Length(), added(line))) {
    case ViewCapacity::Verdict::Take: queue(line); break;
    case ViewCapacity::Verdict::Refuse: throw EOutOfResources("RichEdit line insertion error");
    case ViewCapacity::Verdict::RefuseSilently: break;
    }
}

void RichEditLines::AddEntry(std::string_view line)
{
    if (m_capacity.AdmitEntry(Length(), added(line)))
        queue(line);
}

qint64 RichEditLines::added(std::string_view line) const
{
    const bool opensLine = m_pending.empty() && editorEndsInOpenLine();
    return qint64(line.size()) + 2 + (opensLine ? 2 : 0);
}

void RichEditLines::queue(std::string_view line)
{
    if (m_pending.empty() && editorEndsInOpenLine())
        m_pending += kCrLf; // the operator typed a last line without an end
    m_pending += line;
    m_pending += kCrLf;
    if (m_pending.size() >= kFlushBytes) {
        // In a flood the editor would redraw after every append; the next flush shows them.
        if (m_editor.isVisible())
            m_editor.setUpdatesEnabled(false);
        append();
    }
    if (!m_flush.isActive())
        m_flush.start();
}

void RichEditLines::Flush() const
{
    append();
    if (!m_editor.updatesEnabled())
        m_editor.setUpdatesEnabled(true);
    keepFollowing();
}

void RichEditLines::append() const
{
    if (m_pending.empty())
        return;
    reserveFor(Length());
    noteScrolling(); // before the new lines move the bottom
    noteCaret();
    m_editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, m_pending.size(), m_pending.data());
    m_pending.clear();
}

// The editor leaves a caret where lines are appended in front of it. A caret after the last
// received line belongs after the newest one, but moving it with every append makes each
// repaint cost grow with the text; so it is left where it was, and moved to the end only when
// the operator acts (bringCaretToEnd).
void RichEditLines::noteCaret() const
{
    const long position = m_editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (caretAtEndOfLines())
        m_caretLeftAt = position;
    else if (position != m_caretLeftAt
             || m_editor.SendScintilla(QsciScintillaBase::SCI_GETANCHOR) != position)
        m_caretLeftAt = -1; // the operator moved it
}

void RichEditLines::bringCaretToEnd()
{
    if (m_caretLeftAt < 0)
        return;
    const long position = m_editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (position == m_caretLeftAt && m_editor.SendScintilla(QsciScintillaBase::SCI_GETANCHOR) == position)
        m_editor.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                               m_editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    m_caretLeftAt = -1;
}

// The editor tells of no scrolling but through its drawing, so the view notes where it left
// the first line: anything else that moved it was the operator (or the editor keeping a view
// that got taller full, which leaves it at the bottom).
void RichEditLines::noteScrolling() const
{
    const long first = m_editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    if (first != m_firstLine) {
        m_following = ScrolledToBottom();
        m_firstLine = first;
    }
}

void RichEditLines::keepFollowing() const
{
    noteScrolling();
    if (m_following) {
        const long lines = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        const long onScreen = m_editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        m_editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, std::max(0L, lines - onScreen));
    }
    m_firstLine = m_editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
}

// The editor grows its buffer in small steps, copying the whole text each time; growing it
// by a quarter at a time copies far less and keeps the spare room small.
void RichEditLines::reserveFor(qint64 length) const
{
    if (length <= m_reserved)
        return;
    m_reserved = std::max({length, m_reserved + m_reserved / 4, qint64(1) << 20});
    m_editor.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(m_reserved));
}

void RichEditLines::Clear()
{
    m_pending.clear();
    m_editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    m_capacity.Reset();
    m_following = true;
    m_firstLine = 0;
    m_caretLeftAt = -1;
}

void RichEditLines::SaveToStream(QIODevice &out) const
{
    Flush();
    const qint64 length = Length();
    const auto *text = reinterpret_cast<const char *>(
        m_editor.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    bool ok = length == 0 || out.write(text, length) == length;
    if (ok && editorEndsInOpenLine())
        ok = out.write(kCrLf.data(), qint64(kCrLf.size())) == qint64(kCrLf.size());
    if (!ok)
        throw EWriteError("Failed to Save Stream");
}

qint64 RichEditLines::ByteSize() const
{
    return Length() + (editorEndsInOpenLine() && m_pending.empty() ? 2 : 0);
}

qint64 RichEditLines::Length() const
{
    return m_editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) + qint64(m_pending.size());
}

bool RichEditLines::ScrolledToBottom() const
{
    const long first = m_editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = m_editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const long lines = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    return first + onScreen >= lines;
}

bool RichEditLines::editorEndsInOpenLine() const
{
    const long length = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    return length > 0
        && m_editor.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, length - 1) != '\n';
}

// An empty selection after the last received line; a caret in a line the operator is typing
// at the end stays in that line.
bool RichEditLines::caretAtEndOfLines() const
{
    const long length = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    return m_editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) == length
        && m_editor.SendScintilla(QsciScintillaBase::SCI_GETANCHOR) == length
        && !editorEndsInOpenLine();
}
