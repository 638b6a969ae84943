#include "desktopopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

void openDocument(const QString &file)
{
    // Relative names resolve against the current directory, where reports are written.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

} // namespace

void DesktopOpener::Open(const QString &file, const QString &parameters)
{
    if (parameters.isEmpty()) {
        openDocument(file);
        return;
    }
#ifndef Q_OS_WIN
    if (file.compare(QLatin1String("write.exe"), Qt::CaseInsensitive) == 0) {
        openDocument(parameters);
        return;
    }
#endif
    QProcess::startDetached(file, {parameters});
}
