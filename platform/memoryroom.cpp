/*
 * Reads the process's memory figures from /proc, its resource limit and its cgroup. RoomOf reduces
 * these figures to the smallest room left. GrowthGuard uses that room to allow or refuse each
 * growth. Bytes given back through Released are spent first as credit. Readings are reused until
 * the growth since the last one passes m_every, and after a refusal, asks fail without reading
 * until m_retryMs has passed.
 */
#include "platform/memoryroom.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <new>

#ifndef _WIN32
#include <sys/resource.h>
namespace kx4 {

#endif

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "Name:   1234 kB" in a /proc file, in bytes.
std::optional<qint64> kilobytesField(const QByteArray &text, const QByteArray &name)
{
    // The first line starting with the name and a colon wins; "VmRSS:   1234 kB" gives 1263616.
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(name + ':')) {
            bool ok = false;
            const qint64 kb = line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? std::optional<qint64>(kb * 1024) : std::nullopt;
        }
    return std::nullopt;
}

// The memory limit of this process's cgroup: v2 if it has one, else v1's memory controller. A
// value past the machine's memory ("max", or v1's huge default) is no limit.
std::optional<qint64> cgroupLimit()
{
    for (const QByteArray &line : readAll(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3)
            continue;
        // The cgroup path may itself contain colons, so the fields after the second are joined
        // again.
        const QByteArray path = parts.mid(2).join(':');
        QByteArray value;
        // "0::/path" is the cgroup v2 line; other lines list their controllers in the second
        // field.
        if (parts[0] == "0" && parts[1].isEmpty())
            value = readAll(QString::fromUtf8("/sys/fs/cgroup" + path + "/memory.max"));
        else if (parts[1].split(',').contains("memory"))
            value = readAll(QString::fromUtf8("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes"));
        bool ok = false;
        const qint64 limit = value.trimmed().toLongLong(&ok);
        // "max" fails to parse, and values of 2^60 or more count as no limit; the first line
        // yielding a limit is returned.
        if (ok && limit < (qint64(1) << 60))
            return limit;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> RoomOf(const MemoryReadings &r)
{
    std::optional<qint64> room;
    // Each known figure can only lower the room; with none known, the result stays nullopt. An
    // address limit of 8 GiB with 6 GiB mapped and 1 GiB available gives 1 GiB.
    const auto bound = [&room](qint64 left) { room = std::min(room.value_or(left), left); };
    if (r.addressLimit)
        bound(*r.addressLimit - r.mapped);
    if (r.cgroupLimit)
        bound(*r.cgroupLimit - r.resident);
    if (r.available)
        bound(*r.available);
    return room;
}

MemoryReadings ReadMemoryReadings()
{
    MemoryReadings r;
#ifndef _WIN32
    const QByteArray status = readAll(QStringLiteral("/proc/self/status"));
    r.mapped = kilobytesField(status, "VmSize").value_or(0);
    r.resident = kilobytesField(status, "VmRSS").value_or(0);
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        r.addressLimit = qint64(limit.rlim_cur);
    r.cgroupLimit = cgroupLimit();
    r.available = kilobytesField(readAll(QStringLiteral("/proc/meminfo")), "MemAvailable");
#endif
    return r;
}

GrowthGuard::GrowthGuard(Readings read, qint64 headroom, qint64 every, qint64 retryMs)
    : m_read(std::move(read)), m_headroom(headroom), m_every(every), m_retryMs(retryMs)
{
}

void GrowthGuard::Released(qint64 bytes)
{
    m_credit += bytes;
    // Released memory ends the refusal wait, so the next ask may read again at once.
    m_refused.invalidate();
}

bool GrowthGuard::Allows(qint64 bytes)
{
    // With 100 bytes of credit, an ask for 150 checks only 50 against the readings and then
    // empties the credit.
    if (bytes <= m_credit) {
        m_credit -= bytes;
        return true;
    }
    if (!allowsFromReadings(bytes - m_credit))
        return false;
    m_credit = 0;
    return true;
}

bool GrowthGuard::allowsFromReadings(qint64 bytes)
{
    // Within m_retryMs of a refusal, asks are refused without reading.
    if (m_refused.isValid() && m_refused.elapsed() < m_retryMs)
        return false;
    // A negative count forces a fresh reading.
    if (m_sinceReading < 0 || m_sinceReading + bytes > m_every) {
        try {
            m_room = RoomOf(m_read());
        } catch (const std::bad_alloc &) {
            return false; // no memory even to look
        }
        m_sinceReading = 0;
    }
    // The last room, less the growth since it was read and less this ask, must keep m_headroom
    // free; an unknown room allows everything.
    if (m_room && *m_room - m_sinceReading - bytes < m_headroom) {
        m_sinceReading = -1; // read again at the next ask after a while: memory may come back
        m_refused.start();
        return false;
    }
    m_refused.invalidate();
    m_sinceReading += bytes;
    return true;
}

} // namespace kx4
