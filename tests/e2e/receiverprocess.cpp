/*
 * Starts the program under test in a temporary folder that is also its working folder, then
 * watches it only from outside: which files its process holds open, read from /proc/<pid>/fd, and
 * which Report files appear in that folder. Each Wait method polls until a deadline and returns
 * false as soon as the process is no longer running. The destructor ends a still-running process
 * with a termination request and then, after five seconds, a kill.
 */
#include "receiverprocess.h"

#include "tests/support/pty.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <algorithm>

namespace {

// Prepends --no-reconnect only for the kx4-receiver binary, only when some argument is a /dev/pts/
// path, and only once: {"--connect", "/dev/pts/3"} becomes {"--no-reconnect", "--connect",
// "/dev/pts/3"}, while a link elsewhere that points to a pty is passed unchanged.
QStringList withoutRetriesOfPtyNames(const QString &program, QStringList arguments)
{
    const bool receiver = program.endsWith(QLatin1String("/kx4-receiver"));
    const bool ptyName = std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
        return argument.startsWith(QLatin1String("/dev/pts/"));
    });
    if (receiver && ptyName && !arguments.contains(QLatin1String("--no-reconnect")))
        arguments.prepend(QStringLiteral("--no-reconnect"));
    return arguments;
}

} // namespace

ReceiverProcess::ReceiverProcess(const QString &program, const QStringList &arguments,
                                 const std::function<void()> &inChild, const QString &platform)
{
    // The modifier runs in the child after the fork and before the program starts, so limits and
    // signal dispositions set there belong to the program.
    if (inChild)
        m_process.setChildProcessModifier(inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    m_process.setProcessEnvironment(environment);
    // Reports and relative files such as a --record log land in m_folder, which is the only place
    // ReportNames and ReportContent look.
    m_process.setWorkingDirectory(m_folder.path());
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, withoutRetriesOfPtyNames(program, arguments));
    m_process.waitForStarted(10000);
}

ReceiverProcess::~ReceiverProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Gives the program five seconds to end on the termination request before it is killed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ReceiverProcess::Running() const
{
    return m_process.state() == QProcess::Running;
}

// A descriptor's link target carries " (deleted)" once its file has been removed while open, so a
// removed device still counts as held.
bool ReceiverProcess::holds(const QString &target) const
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(m_process.processId());
    for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString held = fd.symLinkTarget();
        if (held == target || held == target + QStringLiteral(" (deleted)"))
            return true;
    }
    return false;
}

bool ReceiverProcess::WaitUntilOpen(const QString &device, int timeoutMs)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && Running()) {
        if (holds(target))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool ReceiverProcess::WaitUntilReleased(const QString &device, int timeoutMs)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    // The canonical path is empty when the path no longer resolves, for example after the device
    // has gone; the given path is then compared as it stands.
    const QString target = canonical.isEmpty() ? device : canonical;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && Running()) {
        if (!holds(target))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Each pass writes the save marker and then checks for a report fifteen times, 20 ms apart (about
// 300 ms), before writing it again. A report already in the folder also ends the wait, and a
// failed write returns false at once.
bool ReceiverProcess::WaitUntilReceiving(Pty &device)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && Running()) {
        if (!device.Write(kForcedCsvSave))
            return false;
        for (int i = 0; i < 15; ++i) {
            if (!ReportNames().isEmpty())
                return true;
            QTest::qWait(20);
        }
    }
    return false;
}

QStringList ReceiverProcess::ReportNames() const
{
    // The dot-prefixed temporary files of a save in progress do not match Report*, so only
    // finished reports are listed, sorted by name.
    return QDir(m_folder.path()).entryList({QStringLiteral("Report*")}, QDir::Files, QDir::Name);
}

QByteArray ReceiverProcess::ReportContent(const QString &name) const
{
    QFile file(QDir(m_folder.path()).filePath(name));
    // A missing or unreadable report reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
