#include "textview/viewlines.h"

#include "platform/exceptions.h"
#include "textview/textview.h"

#include <QDateTime>
#include <QIODevice>

ViewLines::ViewLines(TextView &view, qint64 capacity) : m_view(view), m_capacity(capacity) {}

namespace {

qint64 stampOf(LineSource source, qint64 arrivalMs)
{
    if (source != LineSource::Device)
        return kNoStamp;
    return arrivalMs != kNoArrival ? arrivalMs : QDateTime::currentMSecsSinceEpoch();
}

} // namespace

void ViewLines::Add(std::string_view line, LineSource source, qint64 arrivalMs)
{
    ViewCapacity::Verdict verdict = m_capacity.AdmitLine(m_view.Store().ByteSize(), added(line));
    if (verdict == ViewCapacity::Verdict::Take && !m_view.AppendLine(line, stampOf(source, arrivalMs)))
        verdict = m_capacity.Refused();
    if (verdict == ViewCapacity::Verdict::Refuse)
        throw EOutOfResources("RichEdit line insertion error");
}

void ViewLines::AddEntry(std::string_view line)
{
    if (m_capacity.AdmitEntry(m_view.Store().ByteSize(), added(line)))
        (void)m_view.AppendFromReserve(line); // no memory even there: dropped, as beyond the reserve
}

qint64 ViewLines::added(std::string_view line) const
{
    return qint64(line.size()) + 2 + (m_view.Store().EndsInOpenLine() ? 2 : 0);
}

void ViewLines::Clear()
{
    m_view.Clear();
    m_capacity.Reset();
}

void ViewLines::SaveToStream(QIODevice &out) const
{
    m_view.Store().WriteTo(out);
    if (m_view.Store().EndsInOpenLine() && out.write("\r\n", 2) != 2)
        throw EWriteError("Failed to Save Stream");
}

qint64 ViewLines::ByteSize() const
{
    return m_view.Store().ByteSize() + (m_view.Store().EndsInOpenLine() ? 2 : 0);
}
