#include "recording/recordfile.h"

#include "platform/exceptions.h"
#include "platform/filenames.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kx4 {

namespace {

constexpr int kMostPartNames = 9999;

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Gives `from` the name `to` unless `to` is taken by anything, a dangling link included. False
// with errno set when it fails.
bool moveWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) // a file system without it: a hard link instead
        return false;
    return ::link(from.constData(), to.constData()) == 0 && ::unlink(from.constData()) == 0;
}

// Whether anything, a dangling link included, has the name.
bool taken(const QByteArray &name)
{
    struct ::stat any {};
    return ::lstat(name.constData(), &any) == 0;
}

bool isDevice(mode_t mode)
{
    return S_ISCHR(mode) || S_ISBLK(mode);
}

} // namespace

RecordFile::RecordFile(QString path, RecordFormat format, FreeSpaceQuery freeSpace)
    : m_path(std::move(path)), m_name(EncodeFileName(m_path)), m_format(format), m_freeSpace(std::move(freeSpace))
{
}

RecordFile::~RecordFile()
{
    closeFile();
}

std::string RecordFile::StoppedMessage(const QString &path, const QString &why)
{
    return (QStringLiteral("Recording to ") + path + QStringLiteral(" stopped: ") + why).toStdString();
}

std::string RecordFile::MadeAgainMessage(const QString &path)
{
    return (QStringLiteral("Recording to ") + path
            + QStringLiteral(": the file was removed or moved away and is made again under its name, "
                             "with what was written since it was last there"))
        .toStdString();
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
    openUnderName(QStringLiteral("the file cannot be created (%1)"));
}

// Opens whatever the name leads to, a FIFO waiting for its reader, and takes it for this
// recorder alone. `failure` says why with the system's reason in %1.
void RecordFile::openUnderName(const QString &failure)
{
    m_holdsBytes = false;
    m_endLineFirst = false;
    m_fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (m_fd < 0)
        throw EFCreateError(StoppedMessage(m_path, failure.arg(lastError())));
    struct ::stat opened {}, named {};
    if (::fstat(m_fd, &opened) != 0) {
        const QString why = lastError();
        closeFile();
        throw EFCreateError(StoppedMessage(m_path, failure.arg(why)));
    }
    lock(opened);
    if (!S_ISREG(opened.st_mode))
        m_kind = Kind::Stream;
    else if (::lstat(m_name.constData(), &named) == 0 && S_ISLNK(named.st_mode))
        m_kind = Kind::Followed;
    else
        m_kind = Kind::Parts;
    if (m_kind != Kind::Stream)
        readExisting(opened);
}

void RecordFile::lock(const struct ::stat &opened)
{
    m_refused = false;
    if (isDevice(opened.st_mode))
        return;
    int taken = 0;
    do
        taken = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    // A file system without locks (some FUSE ones) is written unlocked.
    if (taken == 0 || errno != EWOULDBLOCK)
        return;
    closeFile();
    m_refused = true;
    throw EFCreateError(StoppedMessage(m_path, QStringLiteral("another recording writes into the file")));
}

// Only a regular file with bytes in it is read: reading a FIFO would take its data.
void RecordFile::readExisting(const struct ::stat &opened)
{
    if (opened.st_size <= 0)
        return;
    m_holdsBytes = true;
    m_day = QDateTime::fromSecsSinceEpoch(opened.st_mtim.tv_sec).date();
    if (m_format != RecordFormat::Stamped)
        return;
    const int reader = ::open(m_name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    char last = '\n';
    struct ::stat readable {};
    if (reader >= 0 && ::fstat(reader, &readable) == 0 && readable.st_ino == opened.st_ino
        && readable.st_dev == opened.st_dev && ::pread(reader, &last, 1, opened.st_size - 1) != 1)
        last = '\n';
    if (reader >= 0)
        ::close(reader);
    m_endLineFirst = last != '\n';
}

void RecordFile::Write(const QByteArray &bytes, QDate day)
{
    if (bytes.isEmpty())
        return;
    const auto partEnded = [this, day] { return m_kind == Kind::Parts && m_holdsBytes && day > m_day; };
    if (partEnded()) {
        CheckStillNamed(); // what the part holds is under the name before it moves aside
        if (partEnded())
            moveAside();
    }
    if (m_unconfirmed.size() + bytes.size() > kMostUnconfirmedBytes)
        CheckStillNamed();
    appendLines(bytes, day);
}

// Bytes of `day` after what the part holds, on a line of their own where a stamped record
// continues a cut line.
void RecordFile::appendLines(const QByteArray &bytes, QDate day)
{
    if (m_endLineFirst)
        append(QByteArrayLiteral("\n"));
    m_endLineFirst = false;
    append(bytes);
    if (!m_holdsBytes)
        m_day = day;
    m_holdsBytes = true;
}

// Bytes at the end of the file, kept until the name is seen to hold it. What goes through a
// FIFO or a device takes no room on the disk.
void RecordFile::append(const QByteArray &bytes)
{
    if (const std::optional<DiskSpace> space =
            m_kind == Kind::Stream ? std::nullopt : m_freeSpace(QFileInfo(m_path).absolutePath());
        space && !LeavesFloorFree(*space, bytes.size()))
        throw EWriteError(StoppedMessage(
            m_path, QStringLiteral("the disk is nearly full (less than 1 GiB or 5 % of it would be free)")));
    writeAll(bytes);
    if (m_kind != Kind::Stream)
        m_unconfirmed += bytes;
}

void RecordFile::writeAll(const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t written = ::write(m_fd, bytes.constData() + at, std::size_t(bytes.size() - at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failWrite(QStringLiteral("the file cannot be written (%1)").arg(lastError()));
        at += written;
    }
}

void RecordFile::failWrite(const QString &why) const
{
    throw EWriteError(StoppedMessage(m_path, why));
}

// The part goes under the first free dated name; a name taken by anything, even a dangling
// link, moves on to the next suffix.
void RecordFile::moveAside()
{
    for (int n = 1;; ++n) {
        if (n > kMostPartNames)
            failWrite(QStringLiteral("every name for the day's part is taken"));
        const QString name = PartName(m_path, m_day, n);
        const QByteArray bytes = EncodeFileName(name);
        if (moveWithoutReplacing(m_name, bytes))
            break;
        const QString reason = lastError();
        if (!taken(bytes))
            failWrite(QStringLiteral("the day's part cannot be moved aside as %1 (%2)")
                          .arg(QFileInfo(name).fileName(), reason));
    }
    closeFile();
    m_unconfirmed.clear();
    openUnderName(QStringLiteral("the file cannot be created (%1)"));
}

void RecordFile::CheckStillNamed()
{
    if (m_fd < 0 || m_kind == Kind::Stream)
        return;
    if (stillNamed()) {
        m_unconfirmed.clear();
        return;
    }
    const QByteArray kept = std::exchange(m_unconfirmed, QByteArray());
    const QDate day = m_day;
    closeFile();
    openUnderName(QStringLiteral("the file was removed and cannot be created again (%1)"));
    if (!kept.isEmpty())
        appendLines(kept, day);
    if (OnMadeAgain)
        OnMadeAgain();
}

// The name leads to the open file, and that file is still linked somewhere.
bool RecordFile::stillNamed() const
{
    struct ::stat named {}, written {};
    return ::stat(m_name.constData(), &named) == 0 && ::fstat(m_fd, &written) == 0 && written.st_nlink > 0
           && named.st_dev == written.st_dev && named.st_ino == written.st_ino;
}

void RecordFile::Close()
{
    closeFile();
}

void RecordFile::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace kx4
