#include "bench/benchsupport.h"

#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

QByteArray NmeaLikeLines(qint64 bytes, int first)
{
    QByteArray out;
    out.reserve(bytes + 100);
    for (int i = first; out.size() < bytes; ++i)
        out += QStringLiteral("$GPGGA,%1.00,4807.%2,N,01131.%3,E,1,08,0.9,545.4,M,46.9,M,,0000\r\n")
                   .arg(100000 + i % 900000).arg(i % 10000, 4, 10, QLatin1Char('0'))
                   .arg((i * 7) % 10000, 4, 10, QLatin1Char('0')).toLatin1();
    return out;
}

ProcStatus ReadProc(qint64 pid)
{
    ProcStatus s;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) s.rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            if (line.startsWith("VmHWM:")) s.peakKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // Fields after the command name's closing parenthesis; utime and stime are 14 and 15.
        const QList<QByteArray> f = stat.readAll().split(')').value(1).trimmed().split(' ');
        s.cpuSeconds = double(f.value(11).toLongLong() + f.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return s;
}
