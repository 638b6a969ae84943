#include "receiver/reportsink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Tries of a temporary name before the folder counts as refusing: each taken one is a save of
// this process's number cut short earlier.
constexpr int kTemporaryAttempts = 100;

#ifndef _WIN32
// What renameat2 answers where the file system has no RENAME_NOREPLACE (NFS, many FUSE ones).
bool noExclusiveRename(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// What link answers where the file system has no hard links (FAT, some FUSE ones).
bool noHardLinks(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// The naming that a call which just failed stands for.
ReportSink::Naming failedNaming()
{
    return errno == EEXIST ? ReportSink::Naming::Taken : ReportSink::Naming::Refused;
}

// Gives the file `from` the name `to` unless something has it.
ReportSink::Naming nameExclusively(const char *from, const char *to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return ReportSink::Naming::Named;
    if (!noExclusiveRename(errno))
        return failedNaming();
    if (::link(from, to) == 0) {
        // Killed right here, the temporary name stays as a second name of the whole report.
        ::unlink(from);
        return ReportSink::Naming::Named;
    }
    if (!noHardLinks(errno))
        return failedNaming();
    // Neither: an empty file of ours claims the name, then the report replaces it. Only for the
    // moment between the two does the name hold a file that is not the whole report.
    const int claim = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim < 0)
        return failedNaming();
    ::close(claim);
    if (::rename(from, to) == 0)
        return ReportSink::Naming::Named;
    ::unlink(to);
    return ReportSink::Naming::Refused;
}
#endif

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString FolderReportSink::TemporaryName(const QString &name, int attempt)
{
    QString process = QString::number(QCoreApplication::applicationPid());
    if (attempt > 1)
        process += QLatin1Char('-') + QString::number(attempt);
    return QLatin1Char('.') + name + QLatin1Char('.') + process + QStringLiteral(".partial");
}

std::unique_ptr<QIODevice> FolderReportSink::CreateNew(const QString &name)
{
    for (int attempt = 1; attempt <= kTemporaryAttempts; ++attempt) {
        auto file = std::make_unique<QFile>(QDir(m_directory).filePath(TemporaryName(name, attempt)));
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return file;
        if (!exists(file->fileName()))
            return nullptr;
    }
    return nullptr;
}

bool FolderReportSink::Finish(QIODevice &report)
{
    auto &file = static_cast<QFile &>(report); // created by CreateNew
    bool stored = file.flush();
#ifndef _WIN32
    stored = stored && ::fsync(file.handle()) == 0;
#endif
    file.close();
    return stored && file.error() == QFileDevice::NoError;
}

ReportSink::Naming FolderReportSink::Name(QIODevice &report, const QString &name)
{
    const QString temporary = static_cast<QFile &>(report).fileName();
    const QString path = QDir(m_directory).filePath(name);
#ifdef _WIN32
    // Windows renames only to a name that is free.
    if (QFile::rename(temporary, path))
        return Naming::Named;
    return exists(path) ? Naming::Taken : Naming::Refused;
#else
    return nameExclusively(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
#endif
}

ReportSink::Naming FolderReportSink::Replace(QIODevice &report, const QString &name)
{
    const QString temporary = static_cast<QFile &>(report).fileName();
    const QString path = QDir(m_directory).filePath(name);
    // One rename: the name holds the old file or the whole new one, never neither nor a part.
#ifdef _WIN32
    std::error_code failed;
    std::filesystem::rename(temporary.toStdWString(), path.toStdWString(), failed);
    return failed ? Naming::Refused : Naming::Named;
#else
    const bool renamed = ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
    return renamed ? Naming::Named : Naming::Refused;
#endif
}

void FolderReportSink::Discard(QIODevice &report)
{
    // By name: QFile::remove() on the object itself gives up when the close reported an error.
    report.close();
    QFile::remove(static_cast<QFile &>(report).fileName());
}
