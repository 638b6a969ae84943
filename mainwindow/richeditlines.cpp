#include "richeditlines.h"

#include "platform/exceptions.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QIODevice>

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
    font.setPixelSize(11);
    return font;
}

} // namespace

RichEditLines::RichEditLines(QsciScintilla &editor, qint64 capacity)
    : m_editor(editor), m_capacity(capacity)
{
    m_scratch.reserve(256);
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
    e.SendScintilla(QsciScintillaBase::SCI_SETHSCROLLBAR, 0UL);
    e.SendScintilla(QsciScintillaBase::SCI_CLEARCMDKEY, QsciScintillaBase::SCK_RETURN);
    e.SendScintilla(QsciScintillaBase::SCI_CLEARCMDKEY, QsciScintillaBase::SCK_RETURN
                                                            | (QsciScintillaBase::SCMOD_SHIFT << 16));
    e.setFont(viewFont());
    e.setCursor(Qt::IBeamCursor);
}

void RichEditLines::Add(std::string_view line)
{
    const qint64 needed = qint64(line.size()) + 2 + (endsInOpenLine() ? 2 : 0);
    if (Length() + needed > m_capacity) {
        if (m_refusing)
            return;
        m_refusing = true;
        throw EOutOfResources("RichEdit line insertion error");
    }
    m_refusing = false;
    append(line);
}

void RichEditLines::AddAlways(std::string_view line)
{
    append(line);
}

void RichEditLines::append(std::string_view line)
{
    const bool follow = ScrolledToBottom();
    m_scratch.clear();
    if (endsInOpenLine())
        m_scratch += kCrLf;
    m_scratch += line;
    m_scratch += kCrLf;
    m_editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, m_scratch.size(), m_scratch.data());
    if (follow) {
        const long lines = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        const long onScreen = m_editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        m_editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, std::max(0L, lines - onScreen));
    }
}

void RichEditLines::Clear()
{
    m_editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    m_refusing = false;
}

void RichEditLines::SaveToStream(QIODevice &out) const
{
    const qint64 length = Length();
    const auto *text = reinterpret_cast<const char *>(
        m_editor.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    bool ok = length == 0 || out.write(text, length) == length;
    if (ok && endsInOpenLine())
        ok = out.write(kCrLf.data(), qint64(kCrLf.size())) == qint64(kCrLf.size());
    if (!ok)
        throw EWriteError("Failed to Save Stream");
}

qint64 RichEditLines::Length() const
{
    return m_editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
}

bool RichEditLines::ScrolledToBottom() const
{
    const long first = m_editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = m_editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const long lines = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    return first + onScreen >= lines;
}

bool RichEditLines::endsInOpenLine() const
{
    const long length = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    return length > 0
        && m_editor.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, length - 1) != '\n';
}
