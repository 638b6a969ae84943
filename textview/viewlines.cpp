#include "textview/viewlines.h"

#include "platform/exceptions.h"
#include "platform/writeall.h"
#include "textview/textview.h"

#include <QDateTime>
#include <QIODevice>

namespace kx4 {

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
    makeRoom(cost(line));
    ViewCapacity::Verdict verdict = m_capacity.AdmitLine(m_view.Store().Footprint(), cost(line));
    if (verdict == ViewCapacity::Verdict::Take && !append(line, stampOf(source, arrivalMs)))
        verdict = m_capacity.Refused();
    if (verdict == ViewCapacity::Verdict::Refuse)
        throw EOutOfResources("RichEdit line insertion error");
}

// Memory that runs out goes first to the lines kept for an undo.
bool ViewLines::append(std::string_view line, qint64 stamp)
{
    if (m_view.AppendLine(line, stamp))
        return true;
    if (m_view.KeptForUndo() == 0)
        return false;
    m_view.DropUndo();
    return m_view.AppendLine(line, stamp);
}

void ViewLines::makeRoom(qint64 bytes)
{
    const qint64 kept = m_view.KeptForUndo();
    if (kept > 0 && m_view.Store().Footprint() + kept + bytes > m_capacity.Capacity())
        m_view.DropUndo();
}

void ViewLines::AddEntry(std::string_view line)
{
    makeRoom(cost(line));
    if (m_capacity.AdmitEntry(m_view.Store().Footprint(), cost(line)))
        (void)m_view.AppendFromReserve(line); // no memory even there: dropped, as beyond the reserve
}

// An open last line already has its index entry: its CR LF adds bytes only.
qint64 ViewLines::cost(std::string_view line) const
{
    return qint64(line.size()) + 2 + TextStore::kLineIndexBytes + (m_view.Store().EndsInOpenLine() ? 2 : 0);
}

void ViewLines::Clear()
{
    m_view.Clear();
    m_capacity.Reset();
}

void ViewLines::ClearKeeping()
{
    m_view.Clear(true);
    m_capacity.Reset();
}

// What the view holds now and what comes back stay within the capacity (makeRoom sees to it
// for received lines; the operator's typing may have passed it).
bool ViewLines::UndoClear()
{
    makeRoom(0);
    return m_view.UndoClear();
}

bool ViewLines::CanUndoClear() const
{
    return m_view.KeptForUndo() > 0;
}

void ViewLines::SaveToStream(QIODevice &out) const
{
    m_view.Store().WriteTo(out);
    if (m_view.Store().EndsInOpenLine())
        kx4::WriteAll(out, "\r\n");
}

qint64 ViewLines::ByteSize() const
{
    return m_view.Store().ByteSize() + (m_view.Store().EndsInOpenLine() ? 2 : 0);
}

} // namespace kx4
