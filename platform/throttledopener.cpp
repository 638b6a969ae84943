/*
 * Drops open requests that come within the interval of the last one passed on, timed by an
 * injected millisecond clock.
 */
#include "platform/throttledopener.h"

#include "platform/logcategory.h"

#include <QElapsedTimer>

namespace kx4 {

ThrottledOpener::ThrottledOpener(ShellOpener &opener, Milliseconds now, qint64 intervalMs)
    : m_opener(opener), m_now(std::move(now)), m_intervalMs(intervalMs)
{
}

void ThrottledOpener::Open(const QString &file, const QString &parameters)
{
    const qint64 now = m_now();
    // A dropped request leaves the last time as it was: with 5000 ms, requests at 0, 3000 and 6000
    // open the first and the third.
    if (m_lastOpened && now - *m_lastOpened < m_intervalMs)
        return;
    m_lastOpened = now;
    qCDebug(lcOpener, "opening %s at %lld ms", qUtf8Printable(file), qlonglong(now));
    m_opener.Open(file, parameters);
}

ThrottledOpener::Milliseconds ThrottledOpener::SteadyMilliseconds()
{
    return [] {
        static QElapsedTimer clock = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return clock.elapsed();
    };
}

} // namespace kx4
