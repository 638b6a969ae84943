#include "recording/recordfile.h"

#include "platform/exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kMostPartNames = 9999;

// Appending to a regular file (a new one is one); a FIFO or a device has no end to seek to.
QIODevice::OpenMode appendMode(const QString &path)
{
    const QFileInfo target(path);
    const QIODevice::OpenMode write = QIODevice::WriteOnly | QIODevice::Unbuffered;
    return target.exists() && !target.isFile() ? write : write | QIODevice::Append;
}

// Gives `from` the name `to` unless `to` is taken by anything, a dangling link included (where
// QFile::rename would copy the file through the link). False with errno set when it fails.
bool moveWithoutReplacing(const QString &from, const QString &to)
{
#ifdef _WIN32
    return QFile::rename(from, to); // MoveFileEx without MOVEFILE_REPLACE_EXISTING
#else
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) // a file system without it: a hard link instead
        return false;
    return ::link(source.constData(), target.constData()) == 0 && ::unlink(source.constData()) == 0;
#endif
}

bool endsInLineFeed(const QString &path, qint64 size)
{
    QFile file(path);
    char last = '\n';
    return !file.open(QIODevice::ReadOnly) || !file.seek(size - 1) || !file.getChar(&last) || last == '\n';
}

} // namespace

RecordFile::RecordFile(QString path, RecordFormat format, FreeSpaceQuery freeSpace)
    : m_path(std::move(path)), m_format(format), m_freeSpace(std::move(freeSpace))
{
}

std::string RecordFile::StoppedMessage(const QString &path, const QString &why)
{
    return (QStringLiteral("Recording to ") + path + QStringLiteral(" stopped: ") + why).toStdString();
}

QString RecordFile::PartName(const QString &path, QDate day, int n)
{
    const QFileInfo file(path);
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    const QString base = file.suffix().isEmpty() ? file.fileName() : file.completeBaseName();
    const QString number = n > 1 ? QLatin1Char('_') + QString::number(n) : QString();
    return file.dir().filePath(base + QLatin1Char('.') + day.toString(Qt::ISODate) + number + suffix);
}

void RecordFile::Open()
{
    openUnderName();
    // Only a regular file with bytes in it is read: reading a FIFO would take its data.
    const QFileInfo existing(m_path);
    if (existing.isFile() && existing.size() > 0) {
        m_holdsBytes = true;
        m_day = existing.lastModified().date();
        m_endLineFirst = m_format == RecordFormat::Stamped && !endsInLineFeed(m_path, existing.size());
    }
}

void RecordFile::openUnderName()
{
    m_file.setFileName(m_path);
    if (!m_file.open(appendMode(m_path)))
        throw EFCreateError(StoppedMessage(
            m_path, QStringLiteral("the file cannot be created (%1)").arg(m_file.errorString())));
    m_holdsBytes = false;
    m_endLineFirst = false;
}

void RecordFile::Write(const QByteArray &bytes, QDate day)
{
    if (bytes.isEmpty())
        return;
    if (m_holdsBytes && day != m_day)
        moveAside();
    const QByteArray lineEnd = m_endLineFirst ? QByteArrayLiteral("\n") : QByteArray();
    const qint64 size = lineEnd.size() + bytes.size();
    if (const std::optional<DiskSpace> space = m_freeSpace(QFileInfo(m_path).absolutePath());
        space && !LeavesFloorFree(*space, size))
        throw EWriteError(StoppedMessage(
            m_path, QStringLiteral("the disk is nearly full (less than 1 GiB or 5 % of it would be free)")));
    if ((!lineEnd.isEmpty() && m_file.write(lineEnd) != lineEnd.size()) || m_file.write(bytes) != bytes.size())
        failWrite(QStringLiteral("the file cannot be written (%1)").arg(m_file.errorString()));
    m_endLineFirst = false;
    if (!m_holdsBytes)
        m_day = day;
    m_holdsBytes = true;
}

void RecordFile::failWrite(const QString &why) const
{
    throw EWriteError(StoppedMessage(m_path, why));
}

// The part goes under the first free dated name; a name taken by anything, even a dangling
// link, moves on to the next suffix. A part already gone from the name has nothing to move.
void RecordFile::moveAside()
{
    m_file.close();
    if (!QFileInfo::exists(m_path)) {
        reopenRemoved();
        return;
    }
    for (int n = 1;; ++n) {
        if (n > kMostPartNames)
            failWrite(QStringLiteral("every name for the day's part is taken"));
        const QString name = PartName(m_path, m_day, n);
        if (moveWithoutReplacing(m_path, name))
            break;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        const QFileInfo taken(name);
        if (!taken.exists() && !taken.isSymLink())
            failWrite(QStringLiteral("the day's part cannot be moved aside as %1 (%2)").arg(taken.fileName(), reason));
    }
    openUnderName();
}

void RecordFile::CheckStillNamed()
{
    if (stillNamed())
        return;
    m_file.close();
    reopenRemoved();
}

void RecordFile::reopenRemoved()
{
    m_file.setFileName(m_path);
    if (!m_file.open(appendMode(m_path)))
        throw EFCreateError(StoppedMessage(
            m_path, QStringLiteral("the file was removed and cannot be created again (%1)")
                        .arg(m_file.errorString())));
    m_holdsBytes = false;
    m_endLineFirst = false;
}

bool RecordFile::stillNamed() const
{
#ifdef _WIN32
    return QFileInfo::exists(m_path); // an open file cannot be removed or moved there
#else
    struct stat named {}, written {};
    return ::stat(QFile::encodeName(m_path).constData(), &named) == 0
           && ::fstat(m_file.handle(), &written) == 0 && named.st_dev == written.st_dev
           && named.st_ino == written.st_ino;
#endif
}

void RecordFile::Close()
{
    m_file.close();
}
