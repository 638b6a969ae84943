#include "serial/devicelock.h"

#include "platform/exceptions.h"
#include "platform/filenames.h"
#include "serial/systemerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>

#include <algorithm>
#include <cstring>


#ifndef _WIN32
#include <climits>
#include <csignal>
#include <cstdlib>
#include <sys/file.h>
#endif

namespace kx4 {

namespace {

#ifndef _WIN32
// Where UUCP lock files live; on Debian the first is a link to the second.
const char *const kLockFolders[] = {"/var/lock", "/run/lock"};

// The names programs give the lock of `device`: its path below /dev with '/' as '_' (Qt,
// lockdev, minicom: LCK..pts_3), and its last part alone (picocom: LCK..3).
QStringList lockNames(const QString &device)
{
    const QString last = QFileInfo(device).fileName();
    QStringList names{last};
    if (device.startsWith(QLatin1String("/dev/"))) {
        const QString below = device.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
        if (below != last)
            names.prepend(below);
    }
    return names;
}

// The holder's process number that a lock file's content gives, 0 when it gives none.
qint64 holderOf(const QByteArray &content)
{
    const QByteArray firstLine = content.left(content.indexOf('\n')).trimmed();
    const bool digits = !firstLine.isEmpty()
                        && std::all_of(firstLine.begin(), firstLine.end(),
                                       [](char c) { return c >= '0' && c <= '9'; });
    if (digits)
        return firstLine.size() <= 10 ? firstLine.toLongLong() : 0;
    if (content.size() == 4) {
        qint32 binary = 0;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary > 0 ? binary : 0;
    }
    return 0;
}

// Whether a process that exists has ended and waits to be reaped: it holds no open files any
// more, so its lock is as stale as a dead one's (its parent may take long to reap it).
bool isZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.read(4096);
    const qsizetype end = text.lastIndexOf(')');
    return end > 0 && text.mid(end + 2, 1) == "Z";
}

// Whether the process `pid` runs; one of another user still runs when we may not signal it.
bool isRunning(qint64 pid)
{
    return pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
           && !isZombie(pid);
}
#endif

} // namespace

QString CanonicalDevicePath(const QString &name)
{
#ifdef _WIN32
    return name;
#else
    if (name.isEmpty())
        return name;
    const bool isPath = name.startsWith('/') || name.startsWith("./") || name.startsWith("../");
    const QByteArray path = EncodeFileName(isPath ? name : QStringLiteral("/dev/") + name);
    char resolved[PATH_MAX];
    SystemError::Clear();
    if (!::realpath(path.constData(), resolved))
        throw EComPort("Unable to open com port", SystemError::Last());
    return DecodeFileName(resolved);
#endif
}

int ForeignLockHolderCode([[maybe_unused]] const QString &device)
{
#ifdef _WIN32
    return 0;
#else
    const qint64 self = QCoreApplication::applicationPid();
    QStringList folders;
    for (const char *folder : kLockFolders) {
        const QString canonical = QFileInfo(QString::fromLatin1(folder)).canonicalFilePath();
        if (canonical.isEmpty() || folders.contains(canonical))
            continue;
        folders << canonical;
        for (const QString &name : lockNames(device)) {
            QFile lock(canonical + QStringLiteral("/LCK..") + name);
            if (!lock.open(QIODevice::ReadOnly))
                continue;
            const qint64 holder = holderOf(lock.read(128));
            if (holder != self && isRunning(holder))
                return SystemError::kBusy;
        }
    }
    return 0;
#endif
}

int LockDevice([[maybe_unused]] const QSerialPort &port)
{
#ifdef _WIN32
    return 0;
#else
    if (::flock(port.handle(), LOCK_EX | LOCK_NB) == 0)
        return 0;
    return errno == EWOULDBLOCK ? SystemError::kAccessDenied : errno;
#endif
}

} // namespace kx4
