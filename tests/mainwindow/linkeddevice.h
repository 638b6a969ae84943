#pragma once
// A device under a fixed name, as /dev/serial/by-id/... names a USB adapter: it can go away
// (its link goes with it) and come back as another pseudo-terminal under the same name.

#include "tests/support/pty.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class LinkedDevice final {
public:
    LinkedDevice() : m_pty(std::make_unique<Pty>()) { QFile::link(m_pty->SlavePath(), Path()); }
    QString Path() const { return m_dir.filePath(QStringLiteral("gps")); }
    Pty &Device() { return *m_pty; }
    void GoAway()
    {
        m_pty->CloseMaster();
        QFile::remove(Path());
    }
    void ComeBack()
    {
        m_pty = std::make_unique<Pty>();
        QFile::link(m_pty->SlavePath(), Path());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Pty> m_pty;
};

// Another program holding the device open with its exclusive lock, as a second terminal does:
// an open is refused with access denied (13), for root too, until it lets go.
class HeldElsewhere final {
public:
    explicit HeldElsewhere(const QString &device)
        : m_fd(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            qFatal("cannot hold %s", qPrintable(device));
    }
    ~HeldElsewhere() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(HeldElsewhere)

private:
    int m_fd;
};
