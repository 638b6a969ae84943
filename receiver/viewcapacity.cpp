/*
 * Judges whether a line fits the view, reporting only the first refusal after a reset and letting
 * log entries use the reserve.
 */
#include "receiver/viewcapacity.h"

namespace kx4 {

ViewCapacity::Verdict ViewCapacity::AdmitLine(qint64 held, qint64 bytes)
{
    // With 10 bytes left, a 12-byte line is refused.
    return bytes <= m_capacity - held ? Verdict::Take : Refused();
}

ViewCapacity::Verdict ViewCapacity::Refused()
{
    if (m_refusing)
        return Verdict::RefuseSilently;
    m_refusing = true;
    return Verdict::Refuse;
}

bool ViewCapacity::AdmitEntry(qint64 held, qint64 bytes) const
{
    return bytes <= m_capacity + kLogReserve - held;
}

} // namespace kx4
