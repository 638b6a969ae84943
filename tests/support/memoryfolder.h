#pragma once
// Temporary report folders for tests that save thousands of reports. A report is synced to the
// disk before it gets its name, which costs milliseconds a save on a disk: in memory
// (/dev/shm, where the system has it) a test's saves cost what the program's own work does.

#include <QDir>
#include <QString>

// A QTemporaryDir template in memory where the system offers it, else in the usual place.
inline QString InMemoryFolderTemplate()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/kx4-test-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/kx4-test-XXXXXX");
}
