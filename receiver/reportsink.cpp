#include "receiver/reportsink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::unique_ptr<QIODevice> FolderReportSink::CreateNew(const QString &name)
{
    auto file = std::make_unique<QFile>(QDir(m_directory).filePath(name));
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return nullptr;
    return file;
}

bool FolderReportSink::IsTaken(const QString &name) const
{
    const QFileInfo info(QDir(m_directory).filePath(name));
    return info.exists() || info.isSymLink();
}

bool FolderReportSink::Finish(QIODevice &report)
{
    auto &file = static_cast<QFile &>(report); // created by CreateNew
    const bool flushed = file.flush();
    file.close();
    return flushed && file.error() == QFileDevice::NoError;
}

void FolderReportSink::Discard(QIODevice &report, const QString &name)
{
    // By name: QFile::remove() on the object itself gives up when the close reported an error.
    report.close();
    QFile::remove(QDir(m_directory).filePath(name));
}
