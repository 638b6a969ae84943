#include "serial/devicelock.h"

#include "platform/exceptions.h"
#include "serial/systemerror.h"

#include <QFile>
#include <QSerialPort>

#ifndef _WIN32
#include <climits>
#include <cstdlib>
#include <sys/file.h>
#endif

QString CanonicalDevicePath(const QString &name)
{
#ifdef _WIN32
    return name;
#else
    if (name.isEmpty())
        return name;
    const bool isPath = name.startsWith('/') || name.startsWith("./") || name.startsWith("../");
    const QByteArray path = QFile::encodeName(isPath ? name : QStringLiteral("/dev/") + name);
    char resolved[PATH_MAX];
    SystemError::Clear();
    if (!::realpath(path.constData(), resolved))
        throw EComPort("Unable to open com port", SystemError::Last());
    return QFile::decodeName(resolved);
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
