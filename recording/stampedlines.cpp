/*
 * Writes each batch as stamped record lines: Append cuts it at line feeds, stamping each line that
 * does not continue an open one, and stampOf reuses its cached stamp while the arrival time stays
 * the same.
 */
#include "recording/stampedlines.h"

#include "platform/arrivaltime.h"

#include <cstring>

namespace kx4 {

QByteArray StampedLines::ArrivalStamp(const QDateTime &at)
{
    return kx4::ArrivalText(at.toMSecsSinceEpoch(), at.offsetFromUtc(), kx4::ArrivalForm::Full);
}

const QByteArray &StampedLines::stampOf(const QDateTime &at)
{
    // The offset is compared as well, because the same instant at another UTC offset prints
    // another stamp.
    if (m_stamp.isEmpty() || at != m_stampedAt || at.offsetFromUtc() != m_stampedAt.offsetFromUtc()) {
        m_stampedAt = at;
        m_stamp = ArrivalStamp(at) + ' ';
    }
    return m_stamp;
}

void StampedLines::Append(QByteArray &out, const char *data, std::size_t count, const QDateTime &at)
{
    std::size_t from = 0;
    while (from < count) {
        if (!m_lineOpen)
            out.append(stampOf(at));
        const void *lineFeed = std::memchr(data + from, '\n', count - from);
        const std::size_t end =
            lineFeed ? std::size_t(static_cast<const char *>(lineFeed) - data) + 1 : count;
        out.append(data + from, qsizetype(end - from));
        m_lineOpen = lineFeed == nullptr;
        from = end;
    }
}

} // namespace kx4
