#pragma once
// The real program under a fault: started on a pseudo-terminal in a folder of its own, maybe
// through a wrapper (another user, a private mount, a resource limit), and the means to make
// it show its view (a forced CSV report), count what it logged and sample its memory.

#include "tests/support/pty.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <set>
#include <string>

struct FaultPaths {
    QString receiver; // build/…/bin/kx4-receiver
    QString gpsSim;   // build/…/tools/gps-sim/gps-sim
};

class FaultProcess {
public:
    // Starts `wrapper` + receiver `options` --connect `port`, in `folder` (its own temporary one
    // if empty); with --no-reconnect for a /dev/pts name, as the end-to-end tests' receivers.
    FaultProcess(const FaultPaths &paths, const QString &port, const QStringList &wrapper = {},
                 const QString &folder = {}, const QStringList &options = {});
    ~FaultProcess(); // kills the program if it still runs

    // False as soon as the program has ended: QProcess notices that only in an event loop,
    // which the suite does not run, so an ended program that nobody has reaped yet counts too.
    bool Running() const;
    qint64 Pid() const { return m_pid; }
    QString Folder() const { return m_folder; }
    // The folder as the program sees it (through its mount namespace).
    QString SeenFolder() const;

    bool WaitUntilOpen(const QString &device, int timeoutMs) const;
    // Once it holds `device` open (within 15 s), StartReceiving.
    bool OpenAndReceive(Pty &device);
    bool HoldsOpen(const QString &device) const;
    // Sends forced saves until one report shows the program receives; returns once every
    // save sent so far is written, with the view cleared.
    bool StartReceiving(Pty &device);
    // Forces a CSV report of the whole view and returns it; empty when none comes in `ms`.
    QByteArray Report(Pty &device, int ms = 30000);
    // The report files there now, by name: no order of writing (tests/support/reportorder.h).
    QStringList ReportNames() const;
    QByteArray ReportContent(const QString &name) const;

    qint64 RssKb(const char *field = "VmRSS:") const; // from /proc/<pid>/status
    double CpuSeconds() const;                        // user + system so far
    bool LeftLockFile() const; // a port lock file still names it
    // Sends `signal` and waits; the exit code, or -1 for a crash or no end in `ms`.
    int Stop(int signal, int ms = 10000);
    // Waits for the program to end by itself; the exit code, or -1 for a crash or no end in `ms`.
    int WaitForExit(int ms);
    // How the program ended: "exit code N" or "signal N" (waits up to 5 s for its end).
    QString HowEnded();

private:
    QTemporaryDir m_own;
    QString m_folder;
    QProcess m_process;
    qint64 m_pid = 0;
};

// Log entries in a view: each starts with its stamp line, then the class name of the failure.
int CountEntries(const QByteArray &view, const QByteArray &className = {});
// The port lock files present now.
std::set<std::string> LockFiles();
// The port lock files that name the process `pid` as their holder.
QStringList LockFilesOf(qint64 pid);
// Lines of printable text that hold no marker byte: `count` lines of `width` bytes + CR LF.
QByteArray PlainLines(qint64 count, int width, char tag = 'L');
// The same bytes with every report name normalised ("file: Report.csv saved.").
QByteArray Normalised(const QByteArray &view);
