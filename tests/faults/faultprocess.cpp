#include "faultprocess.h"

#include "tests/support/replaysummary.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <linux/close_range.h>
#include <unistd.h>

FaultProcess::FaultProcess(const FaultPaths &paths, const QString &port,
                           const QStringList &wrapper, const QString &folder, const QStringList &options)
    : m_folder(folder.isEmpty() ? m_own.path() : folder)
{
    QFile::setPermissions(m_folder, QFileDevice::Permissions(0x7777)); // other users too
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), m_folder);
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folder);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice()); // the platform's warnings
    // The program must not inherit the test's descriptors: a device master held by the
    // program itself would never hang up.
    m_process.setChildProcessModifier([] { ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC); });
    QStringList command = wrapper;
    command << paths.receiver << options;
    // The kernel gives a closed terminal's number to the next one made: a program still trying
    // a lost /dev/pts device would open another program's or test's new one.
    if (port.startsWith(QLatin1String("/dev/pts/")) && !options.contains(QLatin1String("--no-reconnect")))
        command << QStringLiteral("--no-reconnect");
    command << QStringLiteral("--connect") << port;
    m_process.start(command.takeFirst(), command);
    m_process.waitForStarted(10000);
    m_pid = m_process.processId();
}

FaultProcess::~FaultProcess()
{
    if (Running() && Stop(SIGTERM, 5000) < 0 && Running())
        m_process.kill();
    m_process.waitForFinished(5000); // also one that ended unseen
    // A lock file the program left behind (its end already checked) would lock the next
    // scenario's port, or refuse another user: only those holding this program's PID go.
    for (const QString &lock : LockFilesOf(m_pid))
        QFile::remove(lock);
}

bool FaultProcess::Running() const
{
    if (m_process.state() != QProcess::Running)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

QStringList LockFilesOf(qint64 pid)
{
    QStringList held;
    for (const std::string &lock : LockFiles()) {
        QFile file(QString::fromStdString(lock));
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().toLongLong() == pid)
            held << file.fileName();
    }
    return held;
}

QString FaultProcess::SeenFolder() const
{
    return QStringLiteral("/proc/%1/root%2").arg(Pid()).arg(m_folder);
}

bool FaultProcess::HoldsOpen(const QString &device) const
{
    // A device that went away keeps its path, marked deleted, in the holder's descriptors.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QString target = canonical.isEmpty() ? device : canonical;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(Pid());
    for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString held = fd.symLinkTarget();
        if (held == target || held == target + QStringLiteral(" (deleted)"))
            return true;
    }
    return false;
}

bool FaultProcess::WaitUntilOpen(const QString &device, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && Running()) {
        if (HoldsOpen(device))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool FaultProcess::OpenAndReceive(Pty &device)
{
    return WaitUntilOpen(device.SlavePath(), 15000) && StartReceiving(device);
}

QStringList FaultProcess::ReportNames() const
{
    const QString folder = Running() ? SeenFolder() : m_folder;
    return QDir(folder).entryList({QStringLiteral("Report*")}, QDir::Files, QDir::Name);
}

QByteArray FaultProcess::ReportContent(const QString &name) const
{
    QFile file(QDir(Running() ? SeenFolder() : m_folder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FaultProcess::StartReceiving(Pty &device)
{
    const QDeadlineTimer deadline(30000);
    const qsizetype before = ReportNames().size();
    bool receiving = false;
    while (!receiving && !deadline.hasExpired() && Running()) {
        if (!device.Write(QByteArrayLiteral("~***\r\n")))
            return false;
        for (int i = 0; i < 15 && !receiving; ++i, QThread::msleep(20))
            receiving = ReportNames().size() > before;
    }
    // A save sent before the first report appeared may still be on its way. The device's bytes
    // are taken in order and each save ends before the next byte, so once a report of this
    // sentinel line alone is there, every earlier save is done.
    if (!receiving || !device.Write(QByteArrayLiteral("~~~\r\nsettled\r\n~***\r\n")))
        return false;
    while (!deadline.hasExpired() && Running()) {
        for (const QString &name : ReportNames())
            if (ReportContent(name) == "settled\r\n")
                return device.Write(QByteArrayLiteral("~~~\r\n"));
        QThread::msleep(20);
    }
    return false;
}

QByteArray FaultProcess::Report(Pty &device, int ms)
{
    const QStringList before = ReportNames();
    if (!device.Write(QByteArrayLiteral("~***\r\n")))
        return {};
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && Running()) {
        for (const QString &name : ReportNames()) {
            if (before.contains(name))
                continue;
            // Complete once its size holds still.
            QByteArray content = ReportContent(name);
            for (QThread::msleep(100); ReportContent(name).size() != content.size();
                 QThread::msleep(100))
                content = ReportContent(name);
            return content;
        }
        QThread::msleep(20);
    }
    return {};
}

qint64 FaultProcess::RssKb(const char *field) const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double FaultProcess::CpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong())
           / double(::sysconf(_SC_CLK_TCK));
}

int FaultProcess::Stop(int signal, int ms)
{
    if (Running())
        ::kill(pid_t(Pid()), signal);
    return WaitForExit(ms);
}

// An ended program shows as a zombie (not Running()) before QProcess has reaped it, and until
// then QProcess still gives an exit code of 0: so it is reaped here in any case.
int FaultProcess::WaitForExit(int ms)
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString FaultProcess::HowEnded()
{
    if (!m_process.waitForFinished(5000) && m_process.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    const bool exited = m_process.exitStatus() == QProcess::NormalExit;
    return (exited ? QStringLiteral("exit code %1") : QStringLiteral("signal %1")).arg(m_process.exitCode());
}

int CountEntries(const QByteArray &view, const QByteArray &className)
{
    static const QList<QByteArray> kClasses = {"EComPort", "EOutOfResources", "EStreamError",
                                               "EFCreateError", "EWriteError", "Exception"};
    int entries = 0;
    for (const QByteArray &line : view.split('\n')) {
        const QByteArray name = line.trimmed();
        if (className.isEmpty() ? kClasses.contains(name) : name == className)
            ++entries;
    }
    return entries;
}

std::set<std::string> LockFiles()
{
    std::set<std::string> locks;
    for (const char *dir : {"/var/lock", "/run/lock", "/tmp"})
        for (const QString &name : QDir(dir).entryList({QStringLiteral("LCK..*")}, QDir::Files))
            locks.insert(QDir(dir).filePath(name).toStdString());
    return locks;
}

QByteArray PlainLines(qint64 count, int width, char tag)
{
    QByteArray line(width, tag);
    line.append("\r\n");
    QByteArray lines;
    lines.reserve(line.size() * count);
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i);
        line.replace(0, qMin<qsizetype>(number.size(), width), number.left(width));
        lines.append(line);
    }
    return lines;
}

QByteArray Normalised(const QByteArray &view)
{
    return NormaliseReportNames(view);
}

bool FaultProcess::LeftLockFile() const
{
    return !LockFilesOf(m_pid).isEmpty();
}
