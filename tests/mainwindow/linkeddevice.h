#pragma once
// A device under a fixed name, as /dev/serial/by-id/... names a USB adapter: it can go away
// (its link goes with it) and come back as another pseudo-terminal under the same name.

#include "tests/support/pty.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

class LinkedDevice {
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
