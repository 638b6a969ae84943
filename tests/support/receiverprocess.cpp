/*
 * Runs a program as a child process in its own folder and watches it through /proc: its
 * descriptors, its state, its memory and CPU figures, and the reports it writes. The reports are
 * read through its root, so a mount namespace of its own makes no difference. The waits poll every
 * 20 ms, let events run where an application exists, and give up at a deadline or once the program
 * ends. OpenAndReceive builds on WaitUntilOpen and StartReceiving, which builds on
 * WaitUntilReceiving. The destructor ends the program and removes lock files that name its pid.
 */
#include "tests/support/receiverprocess.h"

#include "tests/support/pty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <linux/close_range.h>
#include <unistd.h>

namespace kx4::test {

namespace {

// A pause between two looks at the program: events go on where there is an event loop.
void pause(int ms)
{
    // QTest::qWait runs the event loop, so QProcess can notice the child's end while a test waits.
    if (QCoreApplication::instance())
        QTest::qWait(ms);
    else
        QThread::msleep(ms);
}

// The whole command: `wrapper`, then `program` and `arguments`, with --no-reconnect first when
// the program is the receiver and is given a /dev/pts name. Only the program: a receiver
// named among a shell's arguments takes them by position.
QStringList commandLine(const QStringList &wrapper, const QString &program, QStringList arguments)
{
    const bool ptyName = std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
        return argument.startsWith(QLatin1String("/dev/pts/"));
    });
    // For example, program "/x/kx4-receiver" with arguments {"/dev/pts/4"} and no wrapper gives
    // {"/x/kx4-receiver", "--no-reconnect", "/dev/pts/4"}; a wrapper's commands come first,
    // unchanged.
    if (program.endsWith(QLatin1String("/kx4-receiver")) && ptyName
        && !arguments.contains(QLatin1String("--no-reconnect")))
        arguments.prepend(QStringLiteral("--no-reconnect"));
    return wrapper + QStringList{program} + arguments;
}

// The device a path names now; the path itself once it is gone, as a holder's descriptor of a
// device that went away keeps it, marked deleted.
QString resolved(const QString &device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    // canonicalFilePath is empty for a path that no longer exists.
    return canonical.isEmpty() ? device : canonical;
}

QString fieldOf(const QByteArray &status, const char *name)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name))
            return QString::fromLatin1(line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').value(0));
    return {};
}

} // namespace

QString ReceiverBinary()
{
    return QStringLiteral(KX4_RECEIVER_BIN);
}

ProcStatus ReadProc(qint64 pid)
{
    ProcStatus s;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll();
        s.rssKb = fieldOf(text, "VmRSS:").toLongLong();
        s.peakKb = fieldOf(text, "VmHWM:").toLongLong();
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // Fields after the command name's closing parenthesis; utime and stime are 14 and 15.
        const QByteArray text = stat.readAll();
        // The command name may hold spaces and parentheses, so the split starts after its last ')'
        // and the following space. f[0] is then the state, field 3, which puts utime and stime at
        // 11 and 12. Their clock ticks divided by ticks per second give seconds.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        s.cpuSeconds = double(f.value(11).toLongLong() + f.value(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    return s;
}

std::set<std::string> LockFiles()
{
    std::set<std::string> locks;
    for (const char *dir : {"/var/lock", "/run/lock", "/tmp"})
        for (const QString &name : QDir(dir).entryList({QStringLiteral("LCK..*")}, QDir::Files))
            locks.insert(QDir(dir).filePath(name).toStdString());
    return locks;
}

QStringList LockFilesOf(qint64 pid)
{
    QStringList held;
    // A pid of 0, as for a program that never started, matches no lock file.
    if (pid <= 0)
        return held;
    for (const std::string &lock : LockFiles()) {
        QFile file(QString::fromStdString(lock));
        // A lock file's first line holds the holder's pid as text; whitespace around it is
        // ignored.
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed().toLongLong() == pid)
            held << file.fileName();
    }
    return held;
}

QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

Ended RunToEnd(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               const QString &folder, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        // A program killed after the timeout is waited for, so it leaves no zombie, and it is
        // reported as a crash with code -1.
        process.kill();
        process.waitForFinished(5000);
        return {QProcess::CrashExit, -1, {}, "<still running>"};
    }
    return {process.exitStatus(), process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

ReceiverProcess::ReceiverProcess(const QString &program, const QStringList &arguments,
                                 const ReceiverOptions &options)
    : m_folder(options.folder.isEmpty() ? m_own.path() : options.folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), options.platform);
    if (options.homeInFolder) {
        QFile::setPermissions(m_folder, QFileDevice::Permissions(0x7777)); // other users too
        environment.insert(QStringLiteral("HOME"), m_folder);
    }
    // The test's own variables go in last and override the platform and HOME set above.
    environment.insert(options.environment);
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folder);
    switch (options.output) {
    case ReceiverOptions::Output::ErrorsForwarded:
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        break;
    case ReceiverOptions::Output::ErrorsKept:
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        break;
    case ReceiverOptions::Output::Discarded:
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice()); // the platform's warnings
        break;
    }
    m_process.setChildProcessModifier([inChild = options.inChild] {
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        if (inChild)
            inChild();
    });
    QStringList command = commandLine(options.wrapper, program, arguments);
    // The first word, the wrapper's first command or else the program, is what gets executed; the
    // rest become its arguments.
    m_process.start(command.takeFirst(), command);
    m_process.waitForStarted(10000);
    // Read after the start, whether or not it succeeded; QProcess gives 0 when no process runs.
    m_pid = m_process.processId();
}

ReceiverProcess::~ReceiverProcess()
{
    // Stop gives -1 for a crash as well as for a timeout, so the program is killed only when it
    // still runs.
    if (Running() && Stop(SIGTERM, 5000) < 0 && Running())
        m_process.kill();
    m_process.waitForFinished(5000); // also one that ended unseen
    for (const QString &lock : LockFilesOf(m_pid))
        QFile::remove(lock);
}

bool ReceiverProcess::Running() const
{
    if (m_process.state() != QProcess::Running)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state field follows ") " in /proc/pid/stat; "Z" marks a zombie, ended but not yet
    // reaped.
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

QString ReceiverProcess::SeenFolder() const
{
    // /proc/<pid>/root is the process's own root directory, so the path resolves as it does inside
    // its mount namespace.
    return QStringLiteral("/proc/%1/root%2").arg(m_pid).arg(m_folder);
}

QByteArray ReceiverProcess::Errors()
{
    // readAllStandardError hands each byte out only once, so everything read is kept and returned
    // whole.
    m_errors += m_process.readAllStandardError();
    return m_errors;
}

bool ReceiverProcess::HoldsOpen(const QString &device) const
{
    return holds(resolved(device));
}

bool ReceiverProcess::holds(const QString &target) const
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(m_pid);
    for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString held = fd.symLinkTarget();
        // The kernel shows a descriptor of a removed file as its old path with " (deleted)"
        // appended.
        if (held == target || held == target + QStringLiteral(" (deleted)"))
            return true;
    }
    return false;
}

bool ReceiverProcess::WaitUntilOpen(const QString &device, int timeoutMs) const
{
    const QString target = resolved(device);
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && Running()) {
        if (holds(target))
            return true;
        pause(20);
    }
    return false;
}

bool ReceiverProcess::WaitUntilReleased(const QString &device, int timeoutMs) const
{
    // Resolved once, before the wait, so a device that disappears meanwhile is still found by the
    // path it had.
    const QString target = resolved(device);
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && Running()) {
        if (!holds(target))
            return true;
        pause(20);
    }
    return false;
}

bool ReceiverProcess::WaitUntilReceiving(Pty &device)
{
    const QDeadlineTimer deadline(30000);
    const qsizetype before = ReportNames().size();
    while (!deadline.hasExpired() && Running()) {
        if (!device.Write(kForcedCsvSave))
            return false;
        // Takes up to 15 looks, 20 ms apart, for a new report, then sends another save, since one
        // sent while the port was still opening is lost.
        for (int i = 0; i < 15; ++i, pause(20))
            if (ReportNames().size() > before)
                return true;
    }
    return false;
}

bool ReceiverProcess::StartReceiving(Pty &device)
{
    // A save sent before the first report appeared may still be on its way. The device's bytes
    // are taken in order and each save ends before the next byte, so once a report of this
    // sentinel line alone is there, every earlier save is done.
    if (!WaitUntilReceiving(device) || !device.Write(QByteArrayLiteral("~~~\r\nsettled\r\n~***\r\n")))
        return false;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && Running()) {
        // The leading "~~~" line clears the view, so the report from the sentinel's forced save
        // holds that line alone; the last write clears the view again.
        for (const QString &name : ReportNames())
            if (ReportContent(name) == "settled\r\n")
                return device.Write(QByteArrayLiteral("~~~\r\n"));
        pause(20);
    }
    return false;
}

bool ReceiverProcess::OpenAndReceive(Pty &device)
{
    return WaitUntilOpen(device.SlavePath(), 15000) && StartReceiving(device);
}

QByteArray ReceiverProcess::Report(Pty &device, int ms)
{
    // Names are taken before the save, so the new report is the one not among them.
    const QStringList before = ReportNames();
    if (!device.Write(kForcedCsvSave))
        return {};
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && Running()) {
        for (const QString &name : ReportNames()) {
            if (before.contains(name))
                continue;
            // Complete once its size holds still.
            QByteArray content = ReportContent(name);
            // Reads again every 100 ms until two reads in a row have the same size: sizes 4096,
            // then 6000, then 6000 return the third read.
            for (pause(100); ReportContent(name).size() != content.size(); pause(100))
                content = ReportContent(name);
            return content;
        }
        pause(20);
    }
    return {};
}

QStringList ReceiverProcess::ReportNames() const
{
    // Once the program has ended, its /proc entry is gone, so its folder is read by the path the
    // test knows.
    const QString folder = Running() ? SeenFolder() : m_folder;
    return QDir(folder).entryList({QStringLiteral("Report*")}, QDir::Files, QDir::Name);
}

QByteArray ReceiverProcess::ReportContent(const QString &name) const
{
    QFile file(QDir(Running() ? SeenFolder() : m_folder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int ReceiverProcess::Stop(int signal, int ms)
{
    if (Running())
        ::kill(pid_t(m_pid), signal);
    return WaitForExit(ms);
}

// An ended program shows as a zombie (not Running()) before QProcess has reaped it, and until
// then QProcess still gives an exit code of 0: so it is reaped here in any case.
int ReceiverProcess::WaitForExit(int ms)
{
    // A program already reaped keeps its exit status, so its code is given without waiting.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString ReceiverProcess::HowEnded()
{
    if (!m_process.waitForFinished(5000) && m_process.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    const bool exited = m_process.exitStatus() == QProcess::NormalExit;
    return (exited ? QStringLiteral("exit code %1") : QStringLiteral("signal %1")).arg(m_process.exitCode());
}

} // namespace kx4::test
