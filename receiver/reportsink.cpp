#include "receiver/reportsink.h"

#include "platform/filenames.h"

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

namespace kx4 {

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

#ifdef _WIN32
bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
#endif

// A report under its temporary name, which it keeps: opened by the bytes of a name that is not
// UTF-8 (platform/filenames.h), the file has none of its own.
class TemporaryReport final : public QFile {
public:
    explicit TemporaryReport(const QString &path) : QFile(path), m_path(path) {}
    const QString &Path() const { return m_path; }

private:
    QString m_path;
};

const QString &temporaryPath(QIODevice &report)
{
    return static_cast<TemporaryReport &>(report).Path(); // created by CreateNew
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
        auto file = std::make_unique<TemporaryReport>(QDir(m_directory).filePath(TemporaryName(name, attempt)));
#ifdef _WIN32
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return file;
        if (!exists(file->Path()))
            return nullptr;
#else
        const QByteArray path = EncodeFileName(file->Path());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) // a name taken by anything, a dangling link included
            continue;
        if (fd < 0)
            return nullptr;
        if (file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
            return file;
        ::close(fd);
        ::unlink(path.constData());
        return nullptr;
#endif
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
    const QString &temporary = temporaryPath(report);
    const QString path = QDir(m_directory).filePath(name);
#ifdef _WIN32
    // Windows renames only to a name that is free.
    if (QFile::rename(temporary, path))
        return Naming::Named;
    return exists(path) ? Naming::Taken : Naming::Refused;
#else
    return nameExclusively(EncodeFileName(temporary).constData(), EncodeFileName(path).constData());
#endif
}

ReportSink::Naming FolderReportSink::Replace(QIODevice &report, const QString &name)
{
    const QString &temporary = temporaryPath(report);
    const QString path = QDir(m_directory).filePath(name);
    // One rename: the name holds the old file or the whole new one, never neither nor a part.
#ifdef _WIN32
    std::error_code failed;
    std::filesystem::rename(temporary.toStdWString(), path.toStdWString(), failed);
    return failed ? Naming::Refused : Naming::Named;
#else
    const bool renamed = ::rename(EncodeFileName(temporary).constData(), EncodeFileName(path).constData()) == 0;
    return renamed ? Naming::Named : Naming::Refused;
#endif
}

void FolderReportSink::Discard(QIODevice &report)
{
    // By name: QFile::remove() on the object itself gives up when the close reported an error.
    report.close();
#ifdef _WIN32
    QFile::remove(temporaryPath(report));
#else
    ::unlink(EncodeFileName(temporaryPath(report)).constData());
#endif
}

} // namespace kx4
