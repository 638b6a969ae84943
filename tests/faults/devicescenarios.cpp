// Devices that go away, second openers of the same device, another program's lock, and the
// ways the program is ended: signals, and its X server going away.

#include "scenario.h"

#include "tests/support/xserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <csignal>

namespace {

// The device goes away after `before` was sent: the program must stay up, let go of the port
// and its lock, and not spin on the hung-up device.
Outcome deviceLost(const FaultPaths &paths, const QByteArray &before)
{
    Checks check;
    Pty device;
    ReceiverProcess receiver(paths.receiver, {"--connect", device.SlavePath()}, FaultOptions());
    if (!check(receiver.OpenAndReceive(device), "did not start receiving"))
        return check.Result({});
    device.Write(before);
    device.CloseMaster();
    // However loaded the machine, the program lets go within the deadline; then it must idle.
    const QDeadlineTimer deadline(15000);
    while ((receiver.HoldsOpen(device.SlavePath()) || receiver.LeftLockFile()) && !deadline.hasExpired())
        QThread::msleep(20);
    check(!receiver.HoldsOpen(device.SlavePath()), "the lost device is still held open");
    check(!receiver.LeftLockFile(), "the port's lock file was left");
    const double cpu = receiver.Figures().cpuSeconds;
    QThread::msleep(2000); // the window over which spinning is measured
    check(receiver.Running(), "the program ended");
    check(receiver.Figures().cpuSeconds - cpu < 0.5, "the program spins on the lost device");
    return check.Result({.peakRssKb = receiver.Figures().peakKb});
}

// A second program opens the device held by a first one (as root, or as the user nobody, by
// the same path or by a link): it must be refused, and the first must get every line.
Outcome secondOpener(const FaultPaths &paths, bool byLink, bool asUser)
{
    Checks check;
    Pty device;
    QFile::setPermissions(device.SlavePath(), QFileDevice::Permissions(0x6666));
    ReceiverProcess first(paths.receiver, {"--connect", device.SlavePath()}, FaultOptions());
    if (!check(first.OpenAndReceive(device), "the first program did not start receiving"))
        return check.Result({});
    QString path = device.SlavePath();
    const QString link = first.Folder() + QStringLiteral("/gps");
    if (byLink && QFile::link(device.SlavePath(), link))
        path = link;
    const QStringList user{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    ReceiverProcess second(paths.receiver, {"--connect", path}, FaultOptions(asUser ? user : QStringList()));
    check(!second.WaitUntilOpen(device.SlavePath(), 4000), "the second program opened the device");
    const QByteArray lines = PlainLines(200, 60);
    device.Write(lines);
    const QByteArray view = first.Report(device);
    const qint64 lost = view.contains(lines) ? 0 : lines.size();
    check(lost == 0, "the first program lost lines");
    return check.Result({.bytesLost = lost, .peakRssKb = first.Figures().peakKb});
}

// The signal must end the program as its Exit does: code 0, the port's lock file gone.
Outcome endedBy(const FaultPaths &paths, int signal)
{
    Checks check;
    Pty device;
    ReceiverProcess receiver(paths.receiver, {"--connect", device.SlavePath()}, FaultOptions());
    check(receiver.OpenAndReceive(device), "did not start receiving");
    const qint64 rss = receiver.Figures().peakKb;
    const int code = receiver.Stop(signal);
    check(code == 0, QStringLiteral("exit code %1").arg(code));
    check(!receiver.LeftLockFile(), "the port's lock file was left");
    return check.Result({.peakRssKb = rss});
}

// Another program (a sleeping process standing in for minicom) holds the device by a UUCP lock
// in the standard form, its number as ten ASCII digits: the program must be refused, and the
// lock must be as it was after the program has ended.
Outcome foreignLockHolder(const FaultPaths &paths)
{
    Checks check;
    Pty device;
    QProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    if (!check(holder.waitForStarted(), "the holder did not start"))
        return check.Result({});
    const QByteArray lock = QByteArray::number(holder.processId()).rightJustified(10, ' ') + '\n';
    QFile lockFile(QStringLiteral("/var/lock/LCK..") + device.SlavePath().mid(5).replace('/', '_'));
    if (!check(lockFile.open(QIODevice::WriteOnly | QIODevice::NewOnly) && lockFile.write(lock) == lock.size(),
               "the holder's lock could not be written"))
        return check.Result({});
    lockFile.close();
    const auto cleanUp = qScopeGuard([&] {
        lockFile.remove();
        holder.kill();
        holder.waitForFinished();
    });
    qint64 rss = -1;
    {
        ReceiverProcess receiver(paths.receiver, {"--connect", device.SlavePath()}, FaultOptions());
        check(!receiver.WaitUntilOpen(device.SlavePath(), 4000), "the program opened the held device");
        check(receiver.Running(), "the program ended");
        rss = receiver.Figures().peakKb;
        check(receiver.Stop(SIGTERM) == 0, "no clean end");
    }
    QFile after(lockFile.fileName());
    const QByteArray left = after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray("no file");
    check(left == lock, QStringLiteral("the holder's lock was replaced or removed: %1")
                            .arg(QString::fromLatin1(left.toPercentEncoding())));
    return check.Result({.peakRssKb = rss}, QStringLiteral("refused; the holder's lock as it was"));
}

// The program on an X server of its own, which is killed: Qt ends the program (exit code 1)
// without unwinding the window, and the port's lock file must still go.
Outcome lostDisplay(const FaultPaths &paths)
{
    Checks check;
    XServer server;
    if (!check(!server.Display().isEmpty(), "no X server came up"))
        return check.Result({});
    Pty device;
    ReceiverProcess receiver(paths.receiver, {"--connect", device.SlavePath()},
                             FaultOptions({"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + QString::fromLatin1(server.Display())}));
    if (!check(receiver.OpenAndReceive(device), "did not start receiving"))
        return check.Result({});
    check(receiver.LeftLockFile(), "no lock file while the port is open");
    const qint64 rss = receiver.Figures().peakKb;
    QElapsedTimer ended;
    ended.start();
    server.Kill();
    const int code = receiver.WaitForExit(30000);
    const qint64 ms = ended.elapsed();
    check(code == 1, QStringLiteral("exit code %1").arg(code));
    check(!receiver.LeftLockFile(), "the port's lock file was left");
    return check.Result({.peakRssKb = rss},
                        QStringLiteral("ended with code %1 %2 ms after the server").arg(code).arg(ms));
}

} // namespace

std::vector<Scenario> DeviceScenarios()
{
    std::vector<Scenario> scenarios{
        {"device lost mid-line", "a partial line, then the device goes away",
         "program up, port and lock released, no spinning (< 0.5 s CPU in 2 s)",
         [](const FaultPaths &p) { return deviceLost(p, "a line without its end"); }},
        {"device lost mid-flood", "5 MB of lines written, the device gone at once",
         "program up, port and lock released, no spinning",
         [](const FaultPaths &p) { return deviceLost(p, PlainLines(50000, 98)); }},
    };
    for (const bool asUser : {false, true})
        for (const bool byLink : {false, true})
            scenarios.push_back(
                {QStringLiteral("second opener %1, %2")
                     .arg(byLink ? "by a link" : "by the same path", asUser ? "as a user" : "as root"),
                 "a second program opens the device a first one holds",
                 "the second is refused; the first gets all 200 lines",
                 [=](const FaultPaths &p) { return secondOpener(p, byLink, asUser); }});
    for (const auto &[signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},
                                       {SIGHUP, "SIGHUP"}})
        scenarios.push_back({QStringLiteral("signal %1").arg(name), "the signal while receiving",
                             "exit code 0, the port's lock file gone",
                             [signal](const FaultPaths &p) { return endedBy(p, signal); }});
    scenarios.push_back({"another program's lock", "a live process's UUCP lock (ten ASCII digits) on the device",
                         "the program is refused; the lock as it was after the program ended",
                         foreignLockHolder});
    scenarios.push_back({"display killed", "the program on an X server of its own (Xvfb), the server killed",
                         "the program ends (Qt's code 1), the port's lock file gone", lostDisplay});
    return scenarios;
}
