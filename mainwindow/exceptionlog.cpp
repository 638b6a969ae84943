#include "mainwindow/exceptionlog.h"

#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/regionalsettings.h"
#include "platform/viewtext.h"
#include "receiver/textlines.h"

namespace kx4 {

ExceptionLog::ExceptionLog(TextLines &lines, const Clock &clock, const QLocale &locale)
    : m_lines(lines), m_clock(clock), m_settings(ReadRegionalSettings(locale))
{
}

void ExceptionLog::Log(const Exception &failure)
{
    Note(failure.ClassName(), failure.Message());
}

// The three appends run in order and nothing runs between them, so no received line can come
// between the lines of an entry.
void ExceptionLog::Note(std::string_view source, std::string_view message)
{
    m_lines.AddEntry(ViewBytes(FormatDateTime(kLogStampPattern, m_clock.Now(), m_settings)));
    m_lines.AddEntry(ViewBytesOfUtf8(source));
    m_lines.AddEntry(ViewBytesOfUtf8(message));
}

void ExceptionLog::UseRegionalSettings(const QLocale &locale)
{
    m_settings = ReadRegionalSettings(locale);
}

} // namespace kx4
