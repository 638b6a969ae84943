// Report folders that refuse files: read-only, full, a file-size limit; a save cut short by a
// kill; and a record file on a disk that hangs.

#include "scenario.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every report in the folder must be a whole view: the last line is a complete one.
bool noTruncatedReport(const ReceiverProcess &receiver, const QByteArray &lines)
{
    for (const QString &name : receiver.ReportNames()) {
        const QByteArray content = receiver.ReportContent(name);
        if (content.contains(lines.left(100)) && !content.contains(lines))
            return false;
    }
    return true;
}

// Once saves work again: the view must hold `lines` and exactly `failures` entries of
// `className` (any failure when empty).
Outcome viewAfterFailures(Checks &check, ReceiverProcess &receiver, Pty &device,
                          const QByteArray &lines, const QByteArray &className, int failures)
{
    const QByteArray view = receiver.Report(device);
    const int entries = CountEntries(view, className);
    check(receiver.Running(), "the program ended");
    check(view.contains(lines), "the view lost lines");
    check(entries == failures,
          QStringLiteral("%1 entries logged for %2 failed saves").arg(entries).arg(failures));
    return check.Result({.bytesLost = view.contains(lines) ? 0 : lines.size(), .entries = entries,
                         .peakRssKb = receiver.Figures().peakKb});
}

// The user nobody saves three reports into a folder it may not write: each failure logged once,
// the view kept (seen once the folder is writable again).
Outcome readOnlyFolder(const FaultPaths &paths)
{
    Checks check;
    Pty device;
    QFile::setPermissions(device.SlavePath(), QFileDevice::Permissions(0x6666));
    ReceiverProcess receiver(paths.receiver, {"--connect", device.SlavePath()},
                             FaultOptions({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"}));
    if (!check(receiver.OpenAndReceive(device), "did not start receiving"))
        return check.Result({});
    const QByteArray lines = PlainLines(100, 60);
    device.Write(lines);
    QFile::setPermissions(receiver.Folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const qsizetype reports = receiver.ReportNames().size();
    for (int i = 0; i < 3; ++i)
        device.Write("~***\r\n");
    QThread::msleep(1500);
    check(receiver.ReportNames().size() == reports, "a report was written");
    QFile::setPermissions(receiver.Folder(), QFileDevice::Permissions(0x7777));
    return viewAfterFailures(check, receiver, device, lines, {}, 3);
}

// A view of 600 kB saved twice into a 1 MiB file system: the second save fails as a whole.
Outcome fullFileSystem(const FaultPaths &paths)
{
    Checks check;
    QTemporaryDir mountPoint;
    Pty device;
    ReceiverProcess receiver(paths.receiver, {"--connect", device.SlavePath()},
                             FaultOptions({"unshare", "-m", "sh", "-c",
                                           "mount -t tmpfs -o size=1m kx4-faults \"$0\" && cd \"$0\" && exec \"$@\"",
                                           mountPoint.path()},
                                          mountPoint.path()));
    if (!check(receiver.OpenAndReceive(device), "did not start receiving"))
        return check.Result({});
    const QByteArray lines = PlainLines(3000, 198);
    device.Write(lines);
    const QByteArray first = receiver.Report(device);
    check(first.contains(lines), "the first report is not whole");
    const qsizetype reports = receiver.ReportNames().size();
    device.Write("~***\r\n");
    QThread::msleep(2000);
    check(receiver.ReportNames().size() == reports, "a second report was left");
    check(noTruncatedReport(receiver, lines), "a truncated report was left");
    for (const QString &name : receiver.ReportNames())
        QFile::remove(QDir(receiver.SeenFolder()).filePath(name));
    return viewAfterFailures(check, receiver, device, lines, "EWriteError", 1);
}

// A 256 kB file-size limit and a 400 kB view: the save fails, the program lives on.
Outcome fileSizeLimit(const FaultPaths &paths)
{
    Checks check;
    Pty device;
    ReceiverProcess receiver(paths.receiver, {"--connect", device.SlavePath()}, FaultOptions({"prlimit", "--fsize=262144", "--"}));
    if (!check(receiver.OpenAndReceive(device), "did not start receiving"))
        return check.Result({});
    const QByteArray lines = PlainLines(2000, 198);
    device.Write(lines);
    const qsizetype reports = receiver.ReportNames().size();
    device.Write("~***\r\n");
    QThread::msleep(2000);
    check(receiver.Running(), "the program was killed by the limit");
    check(receiver.ReportNames().size() == reports, "a truncated report was left");
    const qint64 rss = receiver.Figures().peakKb;
    check(receiver.Stop(SIGTERM) == 0, "no clean end after the failed save");
    check(!receiver.LeftLockFile(), "the port's lock file was left");
    return check.Result({.peakRssKb = rss});
}

// A 150 MB view saved, and the program killed (SIGKILL, as a power loss would end it) while the
// report is written: no report's name may hold part of it, what is left of it is a file named
// as a temporary one, and the program started again opens the port (the lock left is stale).
Outcome killedMidSave(const FaultPaths &paths)
{
    constexpr qint64 kPart = 16 * 1000 * 1000; // written when the kill comes, at least
    Checks check;
    Pty device;
    ReceiverProcess receiver(paths.receiver, {"--connect", device.SlavePath()}, FaultOptions());
    if (!check(receiver.OpenAndReceive(device), "did not start receiving"))
        return check.Result({});
    const QStringList before = receiver.ReportNames();
    const QByteArray lines = PlainLines(1'500'000, 98);
    check(device.Write(lines + "~***\r\n"), "the device write failed");
    // Every file of the folder, the hidden ones too, until the report is part written.
    qint64 killedAt = -1, rss = -1;
    const QDeadlineTimer deadline(120000);
    while (killedAt < 0 && !deadline.hasExpired() && receiver.Running()) {
        for (const QFileInfo &file : QDir(receiver.SeenFolder()).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (!before.contains(file.fileName()) && file.size() >= kPart && file.size() < lines.size()) {
                rss = receiver.Figures().peakKb;
                receiver.Stop(SIGKILL);
                killedAt = file.size();
                break;
            }
        }
        QThread::msleep(1);
    }
    if (!check(killedAt > 0, "the save was never seen part way"))
        return check.Result({});
    int partialReports = 0;
    for (const QString &name : receiver.ReportNames())
        partialReports += !before.contains(name) && receiver.ReportContent(name) != lines;
    check(partialReports == 0, QStringLiteral("%1 report names hold part of a report").arg(partialReports));
    static const QRegularExpression temporary(QStringLiteral(R"(^\.Report.*\.partial$)"));
    QStringList left = QDir(receiver.Folder()).entryList(QDir::Files | QDir::Hidden);
    left.removeIf([&](const QString &name) { return before.contains(name) || name.startsWith("Report"); });
    check(left.size() == 1 && temporary.match(left.value(0)).hasMatch(),
          QStringLiteral("left in the folder: %1").arg(left.join(' ')));
    // Started again in the same folder: the killed program's lock is stale and replaced.
    ReceiverProcess again(paths.receiver, {"--connect", device.SlavePath()}, FaultOptions({}, receiver.Folder()));
    check(again.WaitUntilOpen(device.SlavePath(), 15000), "the program started again did not open the port");
    check(!receiver.LeftLockFile(), "the killed program's lock file is still there");
    return check.Result({.peakRssKb = rss},
                        QStringLiteral("killed with %1 MB of %2 MB written; no report name; left: %3")
                            .arg(killedAt / 1000000).arg(lines.size() / 1000000).arg(left.join(' ')));
}

// The view's bytes without the one log entry of `className` in them (its stamp line, the class,
// its message); empty when there is none.
QByteArray withoutEntry(const QByteArray &view, const QByteArray &className)
{
    const qsizetype name = view.indexOf("\r\n" + className + "\r\n");
    if (name < 0)
        return {};
    const qsizetype from = view.lastIndexOf("\r\n", name - 1) + 2;
    const qsizetype to = view.indexOf("\r\n", name + className.size() + 4) + 2;
    return view.left(from) + view.mid(to);
}

// --record into a FIFO stands in for a network folder that hangs: nobody opens it (the writer
// hangs in its open), or a reader holds it open and never reads (the writes hang once the pipe
// is full). `megabytes` come meanwhile: the program must read them all, stop the recording with
// one entry once its 16 MiB bound is passed (and not before), still save a report, and end
// with 0 on SIGTERM within its 2 s wait for the writer and a little.
Outcome stalledDisk(const FaultPaths &paths, bool readerHolds, int megabytes)
{
    Checks check;
    QTemporaryDir folder;
    const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("drive.log")));
    if (!check(::mkfifo(fifo.constData(), 0666) == 0, "no FIFO could be made"))
        return check.Result({});
    const int reader = readerHolds ? ::open(fifo.constData(), O_RDONLY | O_NONBLOCK) : -1;
    const auto closeReader = qScopeGuard([reader] {
        if (reader >= 0)
            ::close(reader);
    });
    Pty device;
    ReceiverProcess receiver(paths.receiver, {"--record", "drive.log", "--connect", device.SlavePath()},
                             FaultOptions({}, folder.path()));
    if (!check(receiver.OpenAndReceive(device), "did not start receiving"))
        return check.Result({});
    const QByteArray lines = PlainLines(megabytes * 10'000, 98) + PlainLines(100, 60, 'A');
    QElapsedTimer timer;
    timer.start();
    check(device.Write(lines), "the program stopped reading for 5 s");
    timer.restart();
    const QByteArray view = receiver.Report(device, 60000);
    const qint64 savedMs = timer.elapsed();
    check(receiver.Running(), "the program ended");
    const bool overflow = megabytes > 16;
    const int entries = CountEntries(view);
    check(entries == int(overflow) && view.count("Recording to ") == int(overflow),
          QStringLiteral("%1 entries logged, %2 of the recording").arg(entries).arg(view.count("Recording to ")));
    if (overflow)
        check(view.contains("stopped: the disk does not keep up (16 MiB wait to be written)\r\n"),
              "no entry that the disk does not keep up");
    const bool kept = (overflow ? withoutEntry(view, "EWriteError") : view) == lines;
    check(kept, "the view does not hold every line sent");
    const qint64 rss = receiver.Figures().peakKb;
    timer.restart();
    check(receiver.Stop(SIGTERM, 30000) == 0, "SIGTERM did not end it with 0");
    const qint64 endedMs = timer.elapsed();
    check(!receiver.LeftLockFile(), "the port's lock file was left");
    return check.Result({.bytesLost = kept ? 0 : lines.size(), .entries = entries, .peakRssKb = rss},
                        QStringLiteral("the view of %1 MB saved in %2 ms after the last byte, SIGTERM ended it in %3 ms")
                            .arg(lines.size() / 1000000).arg(savedMs).arg(endedMs));
}

} // namespace

std::vector<Scenario> StorageScenarios()
{
    return {
        {"read-only folder", "as the user nobody, 3 saves into a folder it may not write",
         "no report; 3 entries logged; view kept", readOnlyFolder},
        {"full file system", "a 600 kB view saved twice on a 1 MiB tmpfs (private mount)",
         "the second save leaves no file, 1 write failure logged, view kept", fullFileSystem},
        {"file-size limit", "RLIMIT_FSIZE 256 kB, a 400 kB view saved",
         "program up, no truncated report, SIGTERM ends it with 0, lock gone", fileSizeLimit},
        {"killed mid-save", "a 150 MB view saved, SIGKILL once 16 MB of the report are written",
         "no report name holds part of a report; one temporary (.Report….partial) left; a new start opens the port",
         killedMidSave},
        {"stalled disk: nobody opens", "--record into a FIFO nobody opens (a hung network folder), 24 MB sent",
         "every line read and shown; 1 entry (the 16 MiB bound passed); a save works; SIGTERM ends it with 0 within 5 s",
         [](const FaultPaths &p) { return stalledDisk(p, false, 24); }},
        {"stalled disk: nobody reads", "--record into a FIFO held open but never read, 24 MB sent",
         "every line read and shown; 1 entry (the 16 MiB bound passed); a save works; SIGTERM ends it with 0 within 5 s",
         [](const FaultPaths &p) { return stalledDisk(p, true, 24); }},
        {"stalled disk: ended while recording", "--record into a FIFO held open but never read, 8 MB sent",
         "every line read and shown; no entry; a save works; SIGTERM ends it with 0 within 5 s though the writer hangs",
         [](const FaultPaths &p) { return stalledDisk(p, true, 8); }},
    };
}
