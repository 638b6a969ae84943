#pragma once
// What the recording's tests share: a folder of their own, files read whole, a FIFO, and the
// arrival times they feed at.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <sys/stat.h>

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A local time one hour east of UTC, as the stamps' examples are.
inline QDateTime at(int year, int month, int day, int hour, int minute, int second, int ms = 0,
                    int offsetSeconds = 3600)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::OffsetFromUTC,
                     offsetSeconds);
}
