#pragma once
// The real program, or another one a test measures it against, as a separate process in a
// folder of its own: the means to wait until it has opened its port and receives, to force and
// collect the reports it writes, to read its figures from /proc and to end it.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <set>
#include <string>

class Pty;

namespace kx4::test {

// The built program.
QString ReceiverBinary();

struct ReceiverOptions {
    // Commands the program runs under (unshare, setpriv, prlimit); it and its arguments follow.
    QStringList wrapper{};
    // Its working folder, where its reports go; a temporary one of its own when empty.
    QString folder{};
    // The folder open to every user and the program's HOME: for a program run as another user
    // or in a mount namespace of its own.
    bool homeInFolder = false;
    // The Qt platform: xcb shows the window on the display the environment names.
    QString platform = QStringLiteral("offscreen");
    // Set in the program's environment on top of the test's own.
    QProcessEnvironment environment{};
    // Runs in the child between fork and exec (limits, signal dispositions, descriptors), after
    // every descriptor but the standard three is marked close-on-exec: a pseudo-terminal's
    // master the program held would never hang up. Async-signal-safe calls only.
    std::function<void()> inChild{};
    // What becomes of its output: standard error forwarded to the test's own, kept to be read
    // by Errors(), or both standard output and error discarded.
    enum class Output { ErrorsForwarded, ErrorsKept, Discarded } output = Output::ErrorsForwarded;
};

// Device bytes that make the program save a CSV report whatever marker run is under way: the
// '~' ends a run of '*', the '*' ends the run of '~', so the three stars always fire.
inline const QByteArray kForcedCsvSave = QByteArrayLiteral("~***\r\n");

// A process's figures from /proc; zeros for a process that is gone.
struct ProcStatus {
    qint64 rssKb = 0, peakKb = 0; // VmRSS and VmHWM
    double cpuSeconds = 0;        // user + system time
};
ProcStatus ReadProc(qint64 pid);

// The port lock files present now, and those that name the process `pid` as their holder.
std::set<std::string> LockFiles();
QStringList LockFilesOf(qint64 pid);

// Over SSH or in a script: the test's environment without a display of any kind and without a
// platform chosen.
QProcessEnvironment WithoutDisplay();

// A program run to its end: how it ended and what it printed.
struct Ended {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err; // "<still running>" when it did not end in time
};
// Runs `program` with `arguments` in `folder` (the test's own when empty) with `environment`
// until it ends, `timeoutMs` at most; one that does not end is killed.
Ended RunToEnd(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               const QString &folder = {}, int timeoutMs = 60000);

class ReceiverProcess final {
public:
    // Starts `program` with `arguments`. The receiver given a pseudo-terminal by its /dev/pts
    // name starts with --no-reconnect: the kernel gives a closed terminal's number to the next
    // one made, so a receiver still trying it after its device ended would open another test's
    // device. Tests of reconnection name their devices by links of their own.
    ReceiverProcess(const QString &program, const QStringList &arguments, const ReceiverOptions &options = {});
    // Ends the program if it still runs (SIGTERM, then SIGKILL) and removes any lock file that
    // still names it, which would lock the next test's port.
    ~ReceiverProcess();
    Q_DISABLE_COPY_MOVE(ReceiverProcess)

    // False as soon as the program has ended, also when no event loop has let QProcess see it:
    // an ended program that nobody has reaped yet counts too.
    bool Running() const;
    qint64 Pid() const { return m_pid; }
    QString Folder() const { return m_folder; }
    // The folder as the program sees it (through its mount namespace).
    QString SeenFolder() const;
    QProcess &Process() { return m_process; }
    // Standard error so far, with Output::ErrorsKept; read while it runs, its pipe never fills.
    QByteArray Errors();

    // True while it holds `device` (its resolved path, or the path a device that went away had).
    bool HoldsOpen(const QString &device) const;
    // True once it holds `device` open, within `timeoutMs`.
    bool WaitUntilOpen(const QString &device, int timeoutMs) const;
    // True once it holds no descriptor of `device` (resolved while it still exists, so a device
    // that went away is found by its old path), within `timeoutMs`.
    bool WaitUntilReleased(const QString &device, int timeoutMs) const;

    // Sends forced saves until a new report shows the program receives: bytes that arrive while
    // it is still opening the port are discarded by it.
    bool WaitUntilReceiving(Pty &device);
    // As WaitUntilReceiving, then waits until every save sent so far is written and clears the
    // view.
    bool StartReceiving(Pty &device);
    // Once it holds `device` open (within 15 s), StartReceiving.
    bool OpenAndReceive(Pty &device);
    // Forces a CSV report of the whole view and returns it; empty when none comes in `ms`.
    QByteArray Report(Pty &device, int ms = 30000);

    // The report files there now, by name (no order of writing: tests/support/reportorder.h),
    // and their contents.
    QStringList ReportNames() const;
    QByteArray ReportContent(const QString &name) const;

    ProcStatus Figures() const { return ReadProc(m_pid); }
    bool LeftLockFile() const { return !LockFilesOf(m_pid).isEmpty(); }
    // Sends `signal` and waits; the exit code, or -1 for a crash or no end in `ms`.
    int Stop(int signal, int ms = 10000);
    // Waits for the program to end by itself; the exit code, or -1 for a crash or no end in `ms`.
    int WaitForExit(int ms);
    // How the program ended: "exit code N" or "signal N" (waits up to 5 s for its end).
    QString HowEnded();

private:
    bool holds(const QString &target) const;

    QTemporaryDir m_own;
    QString m_folder;
    QProcess m_process;
    qint64 m_pid = 0;
    QByteArray m_errors;
};

} // namespace kx4::test
