// The real program under what the system may do to its process: a file-size limit makes a large
// save a failed save, logged, with nothing left behind, and the program goes on; a termination
// signal ends it as the menu's Exit does, its port closed and the port's lock file removed; so
// does the end Qt gives it when its X server goes away.

#include "tests/support/pty.h"
#include "tests/support/receiverprocess.h"
#include "tests/support/xserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using kx4::test::kForcedCsvSave;
using kx4::test::ReceiverProcess;

namespace {

constexpr rlim_t kFileSizeLimit = 64 * 1024;

// Lines without marker bytes, together twice the file-size limit.
QByteArray linesPastTheLimit()
{
    QByteArray lines;
    for (int i = 0; lines.size() <= qsizetype(2 * kFileSizeLimit); ++i)
        lines += "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00,"
                 + QByteArray::number(i) + "\r\n";
    return lines;
}

// Files removed from a folder, as the kernel reports them: a file that exists only for a moment
// leaves nothing to poll for.
class RemovalWatch {
public:
    explicit RemovalWatch(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_DELETE);
    }
    ~RemovalWatch() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(RemovalWatch)

    // The name of the next file removed, or empty when none is within `timeoutMs`.
    QString WaitForRemoval(int timeoutMs)
    {
        pollfd readable{m_fd, POLLIN, 0};
        if (::poll(&readable, 1, timeoutMs) <= 0)
            return {};
        alignas(inotify_event) char buffer[4096];
        if (::read(m_fd, buffer, sizeof buffer) < ssize_t(sizeof(inotify_event)))
            return {};
        const auto *event = reinterpret_cast<const inotify_event *>(buffer);
        return event->len > 0 ? QFile::decodeName(event->name) : QString();
    }

private:
    int m_fd;
};

// The name of the first report whose content starts with `head`, once one is written.
QString waitForReportStartingWith(ReceiverProcess &receiver, const QByteArray &head)
{
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        for (const QString &name : receiver.ReportNames())
            if (receiver.ReportContent(name).startsWith(head))
                return name;
        QTest::qWait(20);
    }
    return {};
}

// Qt SerialPort's lock files of `device` that exist: LCK.. followed by the device's path below
// /dev with '/' as '_', in the system's lock folders (/var/lock is often a link to /run/lock).
QStringList lockFilesOf(const QString &device)
{
    const QString name = QFileInfo(device).canonicalFilePath().mid(5).replace('/', '_');
    QStringList found;
    for (const QString folder : {"/run/lock", "/var/lock"}) {
        const QFileInfo lock(folder + "/LCK.." + name);
        if (lock.exists() && !found.contains(lock.canonicalFilePath()))
            found << lock.canonicalFilePath();
    }
    return found;
}

// A line of /proc/<pid>/status holding a signal set ("SigIgn", "SigCgt"), as a mask.
quint64 signalMask(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
    return 0;
}

quint64 signalBit(int signal)
{
    return quint64(1) << (signal - 1);
}

} // namespace

class ProcessEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void fileSizeLimit_failsTheSaveWithoutLeftoversAndTheProgramGoesOn()
    {
        Pty device;
        // Only the soft limit is low, so the test may raise it again from outside.
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device.SlavePath()},
                                 {.inChild = [] {
                                     const rlimit limit{kFileSizeLimit, RLIM_INFINITY};
                                     ::setrlimit(RLIMIT_FSIZE, &limit);
                                 }});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(receiver.WaitUntilReceiving(device));

        RemovalWatch removals(receiver.Folder());
        const QByteArray lines = linesPastTheLimit();
        QVERIFY(device.Write("~~~\r\n" + lines + kForcedCsvSave));
        // What the failed write left is the report's temporary file, never a report's name.
        const QString removed = removals.WaitForRemoval(30000);
        static const QRegularExpression temporary(QStringLiteral(R"(^\.Report\S+\.csv\.\d+\.partial$)"));
        QVERIFY2(temporary.match(removed).hasMatch(), qPrintable(removed));
        QVERIFY(receiver.Running());

        // With the limit lifted the next report shows what the failed one left in the view:
        // the failure's log entry and no confirmation line.
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        QCOMPARE(::prlimit(receiver.Process().processId(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
        QVERIFY(device.Write("after\r\n" + kForcedCsvSave));
        const QString name = waitForReportStartingWith(receiver, lines);
        QVERIFY2(!name.isEmpty(), qPrintable(receiver.ReportNames().join(' ')));
        static const QRegularExpression logged(QStringLiteral(
            R"(^\d\d \S+ \d\d @ \d\d:\d\d:\d\d\r\nEWriteError\r\nFailed to Save Stream\r\nafter\r\n$)"));
        const QString tail = QString::fromLatin1(receiver.ReportContent(name).mid(lines.size()));
        QVERIFY2(logged.match(tail).hasMatch(), qPrintable(tail));

        for (const QString &other : receiver.ReportNames())
            QVERIFY2(other == name || !receiver.ReportContent(other).contains(lines.left(100)),
                     qPrintable(other));
        QVERIFY(receiver.Running());
    }

    void terminationSignal_endsAsExitDoes_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void terminationSignal_endsAsExitDoes()
    {
        QFETCH(int, signal);
        Pty device;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device.SlavePath()});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QCOMPARE(lockFilesOf(device.SlavePath()).size(), 1);

        QCOMPARE(::kill(pid_t(receiver.Process().processId()), signal), 0);
        QVERIFY(receiver.Process().waitForFinished(30000));
        QCOMPARE(receiver.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(receiver.Process().exitCode(), 0);
        QCOMPARE(lockFilesOf(device.SlavePath()), QStringList());
    }

    // Qt's X11 platform ends the program with exit(1) when the X server goes away, without
    // unwinding the window: the port must still be closed and its lock file removed.
    void lostDisplay_endsWithThePortClosedAndItsLockRemoved()
    {
        XServer server;
        QVERIFY(!server.Display().isEmpty());
        Pty device;
        const QByteArray display = qgetenv("DISPLAY");
        const auto restore = qScopeGuard([&] { qputenv("DISPLAY", display); });
        qputenv("DISPLAY", server.Display());
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device.SlavePath()},
                                 {.platform = QStringLiteral("xcb")});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QCOMPARE(lockFilesOf(device.SlavePath()).size(), 1);

        server.Kill();
        QVERIFY(receiver.Process().waitForFinished(30000));
        QCOMPARE(receiver.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(receiver.Process().exitCode(), 1);
        QCOMPARE(lockFilesOf(device.SlavePath()), QStringList());
    }

    void hangUpIgnoredAtStart_staysIgnored()
    {
        Pty device;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--connect", device.SlavePath()},
                                 {.inChild = [] { std::signal(SIGHUP, SIG_IGN); }}); // as nohup starts it
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        const qint64 pid = receiver.Process().processId();
        QVERIFY(signalMask(pid, "SigIgn") & signalBit(SIGHUP));
        QVERIFY(signalMask(pid, "SigCgt") & signalBit(SIGTERM));

        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QVERIFY(receiver.Process().waitForFinished(30000));
        QCOMPARE(receiver.Process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ProcessEndToEnd)
#include "process_e2e_test.moc"
