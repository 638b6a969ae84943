// TComPort opening, refusing and losing pseudo-terminals: the test holds the master side as the device.

#include "tests/serial/portreader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kx4; // the port and every type of its settings, in this file alone

using SettingsChange = std::function<void(TComPortSettings &)>;
Q_DECLARE_METATYPE(SettingsChange)
using LockContent = std::function<QByteArray(qint64 pid)>;
Q_DECLARE_METATYPE(LockContent)

namespace {

// Another program's lock file of the pseudo-terminal /dev/pts/N, written by the test and removed
// when it ends: `folder`/LCK..pts_N, or LCK..N with `lastPartOnly`.
class ForeignLock {
public:
    ForeignLock(const Pty &pty, const QString &folder, bool lastPartOnly, const QByteArray &content)
    {
        const QString device = pty.SlavePath();
        const QString name = lastPartOnly ? device.section('/', -1) : device.mid(5).replace('/', '_');
        m_file.setFileName(folder + "/LCK.." + name);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            m_written = m_file.write(content) == content.size();
        m_file.close();
    }
    ~ForeignLock() { m_file.remove(); }
    bool Written() const { return m_written; }
    QByteArray Content()
    {
        QFile read(m_file.fileName());
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("<gone>");
    }

private:
    QFile m_file;
    bool m_written = false;
};

// A process that lives while the test runs: the holder a lock names.
class SleepingHolder {
public:
    SleepingHolder() { m_process.start(QStringLiteral("sleep"), {QStringLiteral("120")}); }
    ~SleepingHolder()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    qint64 Pid() { return m_process.waitForStarted() ? m_process.processId() : 0; }

private:
    QProcess m_process;
};

// The number of a process that has ended.
qint64 endedPid()
{
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ended.waitForFinished();
    return ended.processId() ? ended.processId() : 999999;
}

// A child that has ended and is not reaped until the object goes: a holder killed a moment ago
// whose parent has not yet waited for it.
class Zombie {
public:
    Zombie() : m_pid(::fork())
    {
        if (m_pid == 0)
            ::_exit(0);
        siginfo_t info{};
        ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT); // ended, still unreaped
    }
    ~Zombie() { ::waitpid(m_pid, nullptr, 0); }
    Q_DISABLE_COPY_MOVE(Zombie)
    qint64 Pid() const { return m_pid; }

private:
    pid_t m_pid;
};

QByteArray hdbLock(qint64 pid)
{
    return QByteArray::number(pid).rightJustified(10, ' ') + '\n';
}

} // namespace

class ComPortOpenTest : public QObject {
    Q_OBJECT
private slots:
    void refusedOpen_leavesPortClosed_data();
    void refusedOpen_leavesPortClosed();
    void ptyWithoutModemLines_opensWithEachSetting_data();
    void ptyWithoutModemLines_opensWithEachSetting();
    void secondOpener_isKeptOutWhileFirstHoldsPort_data();
    void secondOpener_isKeptOutWhileFirstHoldsPort();
    void deviceLockedByAnotherHolder_isRefusedUntilReleased();
    void liveForeignLockFile_refusesAsBusyAndIsLeftIntact_data();
    void liveForeignLockFile_refusesAsBusyAndIsLeftIntact();
    void staleLockFile_isReplacedAndGoneAfterTheClose_data();
    void staleLockFile_isReplacedAndGoneAfterTheClose();
    void emptyLockFile_blocksThePortUntilRemoved();
    void lostDevice_closesOnceAndPortOpensAgain_data();
    void lostDevice_closesOnceAndPortOpensAgain();
};

void ComPortOpenTest::refusedOpen_leavesPortClosed_data()
{
    QTest::addColumn<SettingsChange>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing port") << SettingsChange([](TComPortSettings &s) { s.Port = "/dev/kx4-no-such-port"; })
                                  << "Unable to open com port (win error code: 2)";
    // The error of the call that failed, not one left over from an earlier call.
    QTest::newRow("5,000-character path") << SettingsChange([](TComPortSettings &s) { s.Port = "/dev/" + QString(4995, 'x'); })
                                          << "Unable to open com port (win error code: 36)";
    QTest::newRow("a file taken for a folder") << SettingsChange([](TComPortSettings &s) { s.Port = "/dev/null/ttyS0"; })
                                               << "Unable to open com port (win error code: 20)";
    QTest::newRow("7 data bits, refused by a pty") << SettingsChange([](TComPortSettings &s) { s.DataBits = TDataBits::dbSeven; })
                                                   << "SetCommState function failed (win error code: 22)";
    QTest::newRow("even parity, refused by a pty") << SettingsChange([](TComPortSettings &s) { s.Parity.Bits = TParityBits::prEven; })
                                                   << "SetCommState function failed (win error code: 22)";
    QTest::newRow("1.5 stop bits: none in termios") << SettingsChange([](TComPortSettings &s) { s.StopBits = TStopBits::sbOne5StopBits; })
                                                       << "SetCommState function failed (win error code: 22)";
}

void ComPortOpenTest::refusedOpen_leavesPortClosed()
{
    QFETCH(SettingsChange, change);
    QFETCH(QString, message);
    Pty pty;
    TComPort port;
    TComPortSettings settings = settingsFor(pty);
    change(settings);
    port.SetSettings(settings);

    QCOMPARE(messageOfOpen(port), message);
    QVERIFY(!port.Connected());

    // Closed for real: the lock is gone, so the port opens once the settings are good.
    TComPort other;
    other.SetSettings(settingsFor(pty));
    other.Open();
    QVERIFY(other.Connected());
}

void ComPortOpenTest::ptyWithoutModemLines_opensWithEachSetting_data()
{
    QTest::addColumn<SettingsChange>("change");
    QTest::newRow("start settings: DTR and RTS held off") << SettingsChange([](TComPortSettings &) {});
    QTest::newRow("DTR and RTS raised") << SettingsChange([](TComPortSettings &s) {
        s.FlowControl.ControlDTR = TDTRFlowControl::dtrEnable;
        s.FlowControl.ControlRTS = TRTSFlowControl::rtsEnable;
    });
    QTest::newRow("hardware handshake") << SettingsChange([](TComPortSettings &s) {
        s.FlowControl.ControlRTS = TRTSFlowControl::rtsHandshake;
        s.FlowControl.OutCTSFlow = true;
    });
    QTest::newRow("half a handshake: CTS flow with RTS raised") << SettingsChange([](TComPortSettings &s) {
        s.FlowControl.OutCTSFlow = true;
        s.FlowControl.ControlRTS = TRTSFlowControl::rtsEnable;
    });
    QTest::newRow("XON/XOFF, DTR handshake") << SettingsChange([](TComPortSettings &s) {
        s.FlowControl.XonXoffIn = true;
        s.FlowControl.ControlDTR = TDTRFlowControl::dtrHandshake;
    });
    QTest::newRow("custom rate, 2 stop bits") << SettingsChange([](TComPortSettings &s) {
        s.BaudRate = TBaudRate::brCustom;
        s.CustomBaudRate = 31250;
        s.StopBits = TStopBits::sbTwoStopBits;
    });
    QTest::newRow("256000 baud") << SettingsChange([](TComPortSettings &s) { s.BaudRate = TBaudRate::br256000; });
}

void ComPortOpenTest::ptyWithoutModemLines_opensWithEachSetting()
{
    QFETCH(SettingsChange, change);
    Pty pty;
    TComPort port;
    TComPortSettings settings = settingsFor(pty);
    change(settings);
    port.SetSettings(settings);
    Reader reader(port);

    port.Open();
    QVERIFY(port.Connected());
    QVERIFY(pty.Write("$GPGGA\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("$GPGGA\r\n"), 10000);
}

void ComPortOpenTest::secondOpener_isKeptOutWhileFirstHoldsPort_data()
{
    QTest::addColumn<bool>("firstByLink");
    QTest::addColumn<bool>("secondByLink");
    QTest::newRow("both by the device's path") << false << false;
    QTest::newRow("the device, then a link to it") << false << true;
    QTest::newRow("a link, then the device") << true << false;
}

void ComPortOpenTest::secondOpener_isKeptOutWhileFirstHoldsPort()
{
    QFETCH(bool, firstByLink);
    QFETCH(bool, secondByLink);
    Pty pty;
    // A link of its own name, as /dev/serial/by-id/... is: as root neither TIOCEXCL nor a lock
    // file named after the link would keep the second opener out.
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("gps-by-id"));
    QVERIFY(QFile::link(pty.SlavePath(), link));
    const auto settingsBy = [&](bool byLink) {
        TComPortSettings settings = settingsFor(pty);
        settings.Port = byLink ? link : pty.SlavePath();
        return settings;
    };
    TComPort first;
    first.SetSettings(settingsBy(firstByLink));
    Reader reader(first);
    first.Open();

    TComPort second;
    second.SetSettings(settingsBy(secondByLink));
    QCOMPARE(messageOfOpen(second), "Unable to open com port (win error code: 13)");
    QVERIFY(!second.Connected());

    QVERIFY(pty.Write("still mine"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("still mine"), 10000);

    first.Close();
    second.Open();
    QVERIFY(second.Connected());
}

void ComPortOpenTest::deviceLockedByAnotherHolder_isRefusedUntilReleased()
{
    Pty pty;
    // Another program holding the device's own lock, with no lock file of Qt's kind.
    const int holder = ::open(QFile::encodeName(pty.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    const auto closeHolder = qScopeGuard([holder] { ::close(holder); });
    QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

    TComPort port;
    port.SetSettings(settingsFor(pty));
    QCOMPARE(messageOfOpen(port), "Unable to open com port (win error code: 13)");
    QVERIFY(!port.Connected());

    // Refused without a trace: no lock file of ours stays behind.
    QCOMPARE(::flock(holder, LOCK_UN), 0);
    port.Open();
    QVERIFY(port.Connected());
}

void ComPortOpenTest::liveForeignLockFile_refusesAsBusyAndIsLeftIntact_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("lastPartOnly");
    QTest::addColumn<LockContent>("content");
    const LockContent hdb = hdbLock;
    QTest::newRow("ten ASCII digits (minicom, lockdev), /var/lock") << "/var/lock" << false << hdb;
    QTest::newRow("ten ASCII digits, /run/lock") << "/run/lock" << false << hdb;
    QTest::newRow("under the last part of the name (picocom)") << "/var/lock" << true << hdb;
    QTest::newRow("ASCII without padding") << "/var/lock" << false
                                           << LockContent([](qint64 pid) { return QByteArray::number(pid) + '\n'; });
    QTest::newRow("a 4-byte binary number") << "/var/lock" << false << LockContent([](qint64 pid) {
        const qint32 binary = qint32(pid);
        return QByteArray(reinterpret_cast<const char *>(&binary), sizeof binary);
    });
    QTest::newRow("Qt's form, another program") << "/var/lock" << false << LockContent([](qint64 pid) {
        return QByteArray::number(pid) + "\ncutecom\nhost\n";
    });
}

void ComPortOpenTest::liveForeignLockFile_refusesAsBusyAndIsLeftIntact()
{
    QFETCH(QString, folder);
    QFETCH(bool, lastPartOnly);
    QFETCH(LockContent, content);
    Pty pty;
    SleepingHolder holder;
    QVERIFY(holder.Pid() > 0);
    ForeignLock lock(pty, folder, lastPartOnly, content(holder.Pid()));
    QVERIFY(lock.Written());
    {
        TComPort port;
        port.SetSettings(settingsFor(pty));
        QCOMPARE(messageOfOpen(port), "Unable to open com port (win error code: 16)");
        QVERIFY(!port.Connected());
        QCOMPARE(lock.Content(), content(holder.Pid()));
    }
    // The component is gone, as at the program's end: the other program's lock is still there.
    QCOMPARE(lock.Content(), content(holder.Pid()));
}

void ComPortOpenTest::staleLockFile_isReplacedAndGoneAfterTheClose_data()
{
    QTest::addColumn<LockContent>("content");
    QTest::addColumn<bool>("holderUnreaped");
    const LockContent qtForm = [](qint64 pid) {
        return QByteArray::number(pid) + "\nkx4-receiver\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    };
    QTest::newRow("ten ASCII digits") << LockContent(hdbLock) << false;
    QTest::newRow("Qt's form") << qtForm << false;
    QTest::newRow("ten ASCII digits, the holder ended but not reaped") << LockContent(hdbLock) << true;
    QTest::newRow("Qt's form, the holder ended but not reaped") << qtForm << true;
}

void ComPortOpenTest::staleLockFile_isReplacedAndGoneAfterTheClose()
{
    QFETCH(LockContent, content);
    QFETCH(bool, holderUnreaped);
    Pty pty;
    std::optional<Zombie> zombie;
    if (holderUnreaped)
        zombie.emplace();
    ForeignLock lock(pty, "/var/lock", false, content(zombie ? zombie->Pid() : endedPid()));
    QVERIFY(lock.Written());
    TComPort port;
    port.SetSettings(settingsFor(pty));
    port.Open();
    QVERIFY(port.Connected());
    QCOMPARE(lock.Content().left(lock.Content().indexOf('\n')), QByteArray::number(QCoreApplication::applicationPid()));
    port.Close();
    QCOMPARE(lock.Content(), QByteArray("<gone>"));
}

// A lock file that names no process (being written, or left empty) blocks the port as Qt has
// it: refused, until it is removed.
void ComPortOpenTest::emptyLockFile_blocksThePortUntilRemoved()
{
    Pty pty;
    auto lock = std::make_unique<ForeignLock>(pty, "/var/lock", false, QByteArray());
    QVERIFY(lock->Written());
    TComPort port;
    port.SetSettings(settingsFor(pty));
    QCOMPARE(messageOfOpen(port), "Unable to open com port (win error code: 13)");
    QCOMPARE(lock->Content(), QByteArray());
    lock.reset();
    port.Open();
    QVERIFY(port.Connected());
}

void ComPortOpenTest::lostDevice_closesOnceAndPortOpensAgain_data()
{
    QTest::addColumn<bool>("reopenInsideHandler");
    QTest::newRow("reopened afterwards") << false;
    QTest::newRow("reopened inside the lost-connection handler") << true;
}

void ComPortOpenTest::lostDevice_closesOnceAndPortOpensAgain()
{
    QFETCH(bool, reopenInsideHandler);
    auto pty = std::make_unique<Pty>();
    Pty replacement;
    TComPort port;
    port.SetSettings(settingsFor(*pty));
    Reader reader(port);
    int losses = 0;
    int lossCode = 0;
    bool connectedInHandler = true;
    port.OnConnectionLost = [&](QObject *sender, int code) {
        ++losses;
        lossCode = code;
        connectedInHandler = port.Connected();
        QCOMPARE(sender, &port);
        if (reopenInsideHandler) {
            port.SetSettings(settingsFor(replacement));
            port.Open();
        }
    };
    port.Open();

    pty->CloseMaster();
    QTRY_COMPARE_WITH_TIMEOUT(losses, 1, 10000);
    QCOMPARE(lossCode, EIO);
    QVERIFY(!connectedInHandler);
    QCOMPARE(port.Connected(), reopenInsideHandler);

    pty.reset();
    if (!reopenInsideHandler) {
        port.SetSettings(settingsFor(replacement));
        port.Open();
    }
    QVERIFY(replacement.Write("back"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("back"), 10000);
    // Qt repeats the read error for as long as the port stays open: none may have come through
    // in all the event loop's turns until the new device's bytes arrived.
    QCOMPARE(losses, 1);
}

QTEST_GUILESS_MAIN(ComPortOpenTest)
#include "comport_open_test.moc"
