/*
 * Opens documents and programs for the shell opener interface. Open sends a call with no parameter
 * to openDocument. On systems other than Windows, a "write.exe" request opens its parameter as a
 * document instead. Any other program is started detached. On Windows and macOS, openDocument asks
 * QDesktopServices. Elsewhere it runs xdg-open as a child of m_running and reports the outcome
 * when the process finishes or fails to start.
 */
#include "desktopopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kx4 {

DesktopOpener::~DesktopOpener()
{
    // Without this, processes ended while m_running is destroyed could emit into the lambdas,
    // which call Tell on an opener already being torn down.
    for (QProcess *process : m_running.findChildren<QProcess *>())
        process->disconnect();
}

void DesktopOpener::openDocument(const QString &file)
{
    // Relative names resolve against the current directory, where reports are written.
    const QString path = QFileInfo(file).absoluteFilePath();
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        TellOpened(path);
    else
        TellFailed(path, OpenFailure::NoProgram);
#else
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return; // opens nothing there, as Qt's own services do: no test starts a desktop program
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        TellFailed(path, OpenFailure::NoOpener);
        return;
    }
    auto *process = new QProcess(&m_running);
    process->setProgram(xdgOpen);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The process is the context object, so the connection ends with it; the exit code decides
    // success.
    QObject::connect(process, &QProcess::finished, process, [this, process, path](int code, QProcess::ExitStatus how) {
        if (how == QProcess::NormalExit && code == 0)
            TellOpened(path);
        else
            TellFailed(path, OpenFailure::NoProgram);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, process, path](QProcess::ProcessError error) {
        // Other errors, such as a crash, are also followed by finished, which reports them, so
        // reporting here would tell twice.
        if (error != QProcess::FailedToStart)
            return;
        TellFailed(path, OpenFailure::NoOpener);
        process->deleteLater();
    });
    process->start();
#endif
}

void DesktopOpener::Open(const QString &file, const QString &parameters)
{
    if (parameters.isEmpty()) {
        openDocument(file);
        return;
    }
#ifndef Q_OS_WIN
    // Matched case-insensitively, so "WRITE.EXE" also opens its parameter with the default
    // program.
    if (file.compare(QLatin1String("write.exe"), Qt::CaseInsensitive) == 0) {
        openDocument(parameters);
        return;
    }
#endif
    // The parameter goes as a single argument; only a failure to start is told, not the program's
    // outcome.
    if (!QProcess::startDetached(file, {parameters}))
        TellFailed(file, OpenFailure::NoProgram);
}

} // namespace kx4
