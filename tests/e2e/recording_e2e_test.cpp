// The real program recording what it receives: a raw record is byte for byte what the device
// sent (every byte value, marker runs, a flood), written within a second while it runs, complete
// after SIGTERM and after a lost device; a stamped record has the lines behind increasing local
// stamps; a folder it may not write, a full file system and a removed folder each stop the
// recording with one entry while reception goes on; a record removed while recording is made
// again with nothing lost; a second program given the same record is
// refused; a record name that is not UTF-8 is those bytes on disk; and a record replays through
// gps-sim --play into the program byte for byte.

#include "tests/mainwindow/linkeddevice.h"
#include "tests/support/bytenames.h"
#include "tests/support/pty.h"
#include "tests/support/receiverprocess.h"
#include "tests/support/replaysummary.h"
#include "tests/support/simprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using kx4::test::kForcedCsvSave;
using kx4::test::ReceiverProcess;
using kx4::test::SimOptions;
using kx4::test::SimProcess;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// Forced saves until a new report shows the program receives; what it discarded while opening
// the port is never recorded, so the record holds one or more of them.
bool syncReceiving(ReceiverProcess &receiver, Pty &device)
{
    const qsizetype before = receiver.ReportNames().size();
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && receiver.Running()) {
        if (!device.Write(kForcedCsvSave))
            return false;
        for (int i = 0; i < 15; ++i, QTest::qWait(20))
            if (receiver.ReportNames().size() > before)
                return true;
    }
    return false;
}

// A sentinel line between two forced saves, the first of which drops a partial line: once a
// report ends with it, the program has read everything sent before. The view is not cleared.
// Returns the bytes sent, or nothing when no such report comes.
QByteArray settle(ReceiverProcess &receiver, Pty &device)
{
    static int sentinels = 0;
    const QByteArray sentinel = "settled " + QByteArray::number(++sentinels) + "\r\n";
    const QByteArray sent = kForcedCsvSave + sentinel + kForcedCsvSave;
    if (!device.Write(sent))
        return {};
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && receiver.Running()) {
        for (const QString &name : receiver.ReportNames())
            if (receiver.ReportContent(name).endsWith(sentinel))
                return sent;
        QTest::qWait(20);
    }
    return {};
}

// The report of the whole view that the latest settle wrote: it ends with its sentinel.
QByteArray settledView(const ReceiverProcess &receiver)
{
    QByteArray view;
    for (const QString &name : receiver.ReportNames())
        if (const QByteArray content = receiver.ReportContent(name); content.size() > view.size())
            view = content;
    return view;
}

// Empty when `record` is, for each stretch in turn, one or more forced saves of a sync and then
// the stretch exactly; else what differs. With `prefixOnly` the record may end anywhere.
QString differenceFromSynced(const QByteArray &record, const QList<QByteArray> &stretches,
                             bool prefixOnly = false)
{
    qsizetype at = 0;
    for (const QByteArray &stretch : stretches) {
        const qsizetype syncAt = at;
        while (record.mid(at, kForcedCsvSave.size()) == kForcedCsvSave)
            at += kForcedCsvSave.size();
        if (at == syncAt && !(prefixOnly && at == record.size()))
            return QStringLiteral("no sync before byte %1 of %2").arg(at).arg(record.size());
        const QByteArray part = record.mid(at, stretch.size());
        if (part != stretch.left(part.size()) || (!prefixOnly && part.size() < stretch.size()))
            return QStringLiteral("the stretch at byte %1 differs (%2 of %3 bytes there)")
                .arg(at).arg(part.size()).arg(stretch.size());
        at += part.size();
    }
    return at == record.size() ? QString() : QStringLiteral("%1 bytes more").arg(record.size() - at);
}

QByteArray everyByteValue()
{
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return bytes;
}

QByteArray markerRuns()
{
    return "~~~\r\n***\r\n^^^" + QByteArray(1000, '*') + "~~" + QByteArray(300, '^')
           + QByteArray("**\n~~\n^^x").repeated(100) + "\r\n";
}

QByteArray flood(qint64 bytes)
{
    QByteArray lines;
    for (int i = 0; lines.size() < bytes; ++i)
        lines += "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,," + QByteArray::number(i) + "\r\n";
    return lines;
}

bool endBySigterm(ReceiverProcess &receiver)
{
    return receiver.Stop(SIGTERM, 30000) == 0;
}

std::vector<ReplayReport> summaries(const ReceiverProcess &receiver)
{
    std::vector<ReplayReport> reports;
    for (const QString &name : receiver.ReportNames())
        reports.push_back(SummariseReport(name.endsWith(QLatin1String(".txt")) ? "txt" : "csv",
                                          receiver.ReportContent(name)));
    std::sort(reports.begin(), reports.end(), [](const ReplayReport &a, const ReplayReport &b) {
        return std::tie(a.kind, a.sha256, a.bytes) < std::tie(b.kind, b.sha256, b.bytes);
    });
    return reports;
}

enum class Fault { ReadOnlyFolder, FullFileSystem, RemovedFolder };

bool root()
{
    return ::geteuid() == 0;
}

// A private mount namespace in which the program runs, as root or, for anyone else, in a user
// namespace of its own.
QStringList mountingWrapper(const QString &mountPoint)
{
    return {"unshare", root() ? "-m" : "-rm", "sh", "-c",
            "mount -t tmpfs -o size=1m kx4-record \"$0\" && exec \"$@\"", mountPoint};
}

bool canMountPrivately()
{
    QProcess probe;
    QTemporaryDir mountPoint;
    QStringList command = mountingWrapper(mountPoint.path()) << "true";
    probe.start(command.takeFirst(), command);
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class RecordingEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void rawRecordIsWhatTheDeviceSent_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("sigterm");
        const QList<QPair<const char *, QByteArray>> payloads{
            {"every byte value", everyByteValue()}, {"marker runs", markerRuns()}, {"a 5 MB flood", flood(5'000'000)}};
        for (const auto &[name, payload] : payloads) {
            QTest::addRow("%s, while running", name) << payload << false;
            QTest::addRow("%s, after SIGTERM", name) << payload << true;
        }
    }

    void rawRecordIsWhatTheDeviceSent()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, sigterm);
        Pty device;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--record", "drive.log", "--connect", device.SlavePath()});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(syncReceiving(receiver, device));
        QVERIFY(device.Write(payload));
        const QByteArray settled = settle(receiver, device);
        QVERIFY(!settled.isEmpty());
        const QString record = QDir(receiver.Folder()).filePath("drive.log");
        const QList<QByteArray> expected{payload + settled};
        if (sigterm) {
            QVERIFY(endBySigterm(receiver)); // at once: what is still queued is written at the end
            const QString difference = differenceFromSynced(contentOf(record), expected);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        } else {
            // The program has read it all: the file follows within a second.
            QTRY_VERIFY2_WITH_TIMEOUT(differenceFromSynced(contentOf(record), expected).isEmpty(),
                                      qPrintable(differenceFromSynced(contentOf(record), expected)), 1000);
        }
    }

    void aLostDeviceAndItsReturnGoOnInTheSameRecord()
    {
        LinkedDevice device;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--record", "drive.log", "--connect", device.Path()});
        QVERIFY(receiver.WaitUntilOpen(device.Device().SlavePath(), 30000));
        QVERIFY(syncReceiving(receiver, device.Device()));
        const QByteArray before = flood(200'000) + "a line cut by the loss";
        QVERIFY(device.Device().Write(before));
        const QByteArray settledBefore = settle(receiver, device.Device());
        QVERIFY(!settledBefore.isEmpty());
        const QString record = QDir(receiver.Folder()).filePath("drive.log");
        QTRY_VERIFY_WITH_TIMEOUT(differenceFromSynced(contentOf(record), {before + settledBefore}).isEmpty(), 1000);

        device.GoAway();
        device.ComeBack(); // reconnection opens the same link again, now another pseudo-terminal
        QVERIFY(receiver.WaitUntilOpen(device.Device().SlavePath(), 30000));
        QVERIFY(syncReceiving(receiver, device.Device()));
        const QByteArray after = flood(200'000);
        QVERIFY(device.Device().Write(after));
        const QByteArray settledAfter = settle(receiver, device.Device());
        QVERIFY(!settledAfter.isEmpty());
        QVERIFY(endBySigterm(receiver));
        const QString difference =
            differenceFromSynced(contentOf(record), {before + settledBefore, after + settledAfter});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void stampedRecordHasTheLinesBehindIncreasingLocalStamps()
    {
        Pty device;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN),
                                 {"--record", "drive.log", "--record-format", "stamped", "--connect", device.SlavePath()});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(syncReceiving(receiver, device));
        const QString record = QDir(receiver.Folder()).filePath("drive.log");
        QByteArray sent;
        for (int i = 0; i < 10; ++i) { // each once the one before is in the record: later stamps
            const QByteArray line = "$GPRMC," + QByteArray::number(i) + QByteArray(",\0\xb0\r\n", 5);
            QVERIFY(device.Write(line));
            sent += line;
            QTRY_VERIFY_WITH_TIMEOUT(contentOf(record).endsWith(line), 5000);
        }

        static const QRegularExpression stamped(QStringLiteral(
            R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d)) )"));
        const QDateTime now = QDateTime::currentDateTime();
        const int offset = now.offsetFromUtc() / 60;
        const QString localOffset = QStringLiteral("%1%2:%3").arg(offset < 0 ? '-' : '+')
                                        .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                                        .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
        QList<QByteArray> lines = contentOf(record).split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        QByteArray bytes;
        QDateTime previous;
        for (const QByteArray &line : lines) {
            const QRegularExpressionMatch stamp = stamped.match(QString::fromLatin1(line));
            QVERIFY2(stamp.hasMatch(), line.constData());
            QCOMPARE(stamp.captured(2), localOffset);
            const QDateTime at = QDateTime::fromString(stamp.captured(1), Qt::ISODateWithMs);
            QVERIFY2(std::abs(at.secsTo(now)) < 600, line.constData());
            QVERIFY2(!previous.isValid() || at >= previous, line.constData());
            if (line.mid(30).startsWith("$GPRMC")) // the lines sent one at a time
                QVERIFY2(!previous.isValid() || at > previous || !bytes.endsWith("\r\n"), line.constData());
            previous = at;
            bytes += line.mid(30) + '\n';
        }
        const QString difference = differenceFromSynced(bytes, {sent});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void aRecordThatCannotBeWrittenStopsWithOneEntryAndReceptionGoesOn_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder it may not write") << Fault::ReadOnlyFolder << "EFCreateError"
                                                   << "the file cannot be created (Permission denied)";
        QTest::newRow("a full 1 MiB file system") << Fault::FullFileSystem << "EWriteError"
                                                  << "the disk is nearly full (less than 1 GiB or 5 % of it would be free)";
        QTest::newRow("its folder removed") << Fault::RemovedFolder << "EFCreateError"
                                            << "the file was removed and cannot be created again (No such file or directory)";
    }

    void aRecordThatCannotBeWrittenStopsWithOneEntryAndReceptionGoesOn()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, className);
        QFETCH(QString, why);
        if (fault == Fault::FullFileSystem && !canMountPrivately())
            QSKIP("a private tmpfs needs root or unprivileged user and mount namespaces");
        Pty device;
        QTemporaryDir storage;
        QVERIFY(QDir(storage.path()).mkdir("sub"));
        QString record = storage.filePath("sub/drive.log");
        QStringList command;
        if (fault == Fault::ReadOnlyFolder) {
            record = storage.filePath("drive.log");
            QVERIFY(QFile::setPermissions(storage.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                              | QFileDevice::ReadOther | QFileDevice::ExeOther));
            if (root()) { // root writes anywhere: the user nobody does not
                QVERIFY(QFile::setPermissions(device.SlavePath(), QFileDevice::Permissions(0x6666)));
                command = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
            }
        } else if (fault == Fault::FullFileSystem) {
            record = storage.filePath("drive.log");
            command = mountingWrapper(storage.path());
        }
        command << QStringLiteral(KX4_RECEIVER_BIN) << "--record" << record << "--connect" << device.SlavePath();
        ReceiverProcess receiver(command.takeFirst(), command);
        QVERIFY(QFile::setPermissions(receiver.Folder(), QFileDevice::Permissions(0x7777))); // its reports
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(syncReceiving(receiver, device));

        const QByteArray lines = flood(fault == Fault::FullFileSystem ? 2'000'000 : 100'000);
        QVERIFY(device.Write(lines));
        if (fault == Fault::RemovedFolder) {
            const QByteArray settled = settle(receiver, device);
            QVERIFY(!settled.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(contentOf(record).endsWith(settled), 1000);
            QVERIFY(QDir(storage.filePath("sub")).removeRecursively());
            QVERIFY(device.Write(lines));
        }

        // The entry, once; then reception goes on and no second entry comes.
        const QString message = "Recording to " + record + " stopped: " + why;
        const QRegularExpression entry(QStringLiteral(R"((^|\r\n)\d\d \S+ \d\d @ \d\d:\d\d:\d\d\r\n%1\r\n%2\r\n)")
                                           .arg(className, QRegularExpression::escape(message)));
        const QDeadlineTimer deadline(30000);
        QByteArray view;
        while (!deadline.hasExpired() && !entry.match(QString::fromLatin1(view)).hasMatch()) {
            QVERIFY(!settle(receiver, device).isEmpty());
            view = settledView(receiver);
        }
        QVERIFY2(entry.match(QString::fromLatin1(view)).hasMatch(), view.left(2000).constData());
        if (fault == Fault::FullFileSystem) { // the record holds the start of what came, unchanged
            // How much of the floor's last stretch is left unused depends on the size of the
            // batch that would have crossed it, which a busy machine makes larger.
            const QString seen = QStringLiteral("/proc/%1/root%2").arg(receiver.Process().processId()).arg(record);
            const QByteArray written = contentOf(seen);
            QVERIFY2(written.size() > 0 && written.size() < 1 << 20, QByteArray::number(written.size()).constData());
            const QString difference = differenceFromSynced(written, {lines}, true);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
        }
        QVERIFY(device.Write("received after the failure\r\n"));
        QVERIFY(!settle(receiver, device).isEmpty());
        view = settledView(receiver);
        QVERIFY(view.contains("received after the failure\r\n"));
        QCOMPARE(view.count("Recording to "), 1);
        QVERIFY(receiver.Running());
    }

    // The record removed while the device sends: the file is made again under its name with
    // every byte that came after the removal, and one entry says so.
    void aRecordRemovedWhileRecordingIsMadeAgainWithNothingLost()
    {
        Pty device;
        ReceiverProcess receiver(QStringLiteral(KX4_RECEIVER_BIN), {"--record", "drive.log", "--connect", device.SlavePath()});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(syncReceiving(receiver, device));
        const QString record = QDir(receiver.Folder()).filePath("drive.log");
        const QByteArray before = flood(100'000);
        QVERIFY(device.Write(before));
        const QByteArray settledBefore = settle(receiver, device);
        QVERIFY(!settledBefore.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(contentOf(record).endsWith(settledBefore), 30000);
        QVERIFY(QFile::remove(record));
        const QByteArray after = flood(200'000);
        QVERIFY(device.Write(after));
        const QByteArray settledAfter = settle(receiver, device);
        QVERIFY(!settledAfter.isEmpty());

        const QString message = "Recording to " + record
                                + ": the file was removed or moved away and is made again under its name, with what "
                                  "was written since it was last there";
        const QRegularExpression entry(QStringLiteral(R"((^|\r\n)\d\d \S+ \d\d @ \d\d:\d\d:\d\d\r\nRecorder\r\n%1\r\n)")
                                           .arg(QRegularExpression::escape(message)));
        const QDeadlineTimer deadline(30000);
        QByteArray view = settledView(receiver);
        while (!deadline.hasExpired() && !entry.match(QString::fromLatin1(view)).hasMatch()) {
            QVERIFY(!settle(receiver, device).isEmpty());
            view = settledView(receiver);
        }
        QVERIFY2(entry.match(QString::fromLatin1(view)).hasMatch(), view.right(2000).constData());
        QCOMPARE(view.count("the file was removed"), 1);
        QVERIFY(endBySigterm(receiver));

        // What came before the removal may be there from the last look at the name on (the
        // sync's saves included); everything after it is, in order.
        const QByteArray made = contentOf(record);
        const qsizetype at = made.indexOf(after + settledAfter);
        QVERIFY2(at >= 0, QByteArray::number(made.size()).constData());
        QVERIFY2((kForcedCsvSave.repeated(1000) + before + settledBefore).endsWith(made.left(at)),
                 (QByteArray::number(at) + " bytes before: " + made.left(std::min<qsizetype>(at, 300))).constData());
    }

    // Two programs given one record: the second is refused with one entry and receives on; the
    // first one's record holds what its own device sent and nothing of the second's.
    void aSecondProgramRecordingTheSameFileIsRefusedAndTheFirstRecordsOn()
    {
        QTemporaryDir storage;
        const QString record = storage.filePath("drive.log");
        Pty firstDevice, secondDevice;
        ReceiverProcess first(QStringLiteral(KX4_RECEIVER_BIN), {"--record", record, "--connect", firstDevice.SlavePath()});
        QVERIFY(first.WaitUntilOpen(firstDevice.SlavePath(), 30000));
        QVERIFY(syncReceiving(first, firstDevice));
        const QByteArray before = flood(100'000);
        QVERIFY(firstDevice.Write(before));
        const QByteArray settledBefore = settle(first, firstDevice);
        QVERIFY(!settledBefore.isEmpty());

        ReceiverProcess second(QStringLiteral(KX4_RECEIVER_BIN), {"--record", record, "--connect", secondDevice.SlavePath()});
        QVERIFY(second.WaitUntilOpen(secondDevice.SlavePath(), 30000));
        QVERIFY(syncReceiving(second, secondDevice));
        const QString message = "Recording to " + record + " stopped: another recording writes into the file";
        const QRegularExpression entry(QStringLiteral(R"((^|\r\n)\d\d \S+ \d\d @ \d\d:\d\d:\d\d\r\nEFCreateError\r\n%1\r\n)")
                                           .arg(QRegularExpression::escape(message)));
        const QDeadlineTimer deadline(30000);
        QByteArray view;
        while (!deadline.hasExpired() && !entry.match(QString::fromLatin1(view)).hasMatch()) {
            QVERIFY(secondDevice.Write("$GPRMC,second\r\n"));
            QVERIFY(!settle(second, secondDevice).isEmpty());
            view = settledView(second);
        }
        QVERIFY2(entry.match(QString::fromLatin1(view)).hasMatch(), view.left(2000).constData());
        QCOMPARE(view.count("Recording to "), 1);

        const QByteArray after = flood(100'000);
        QVERIFY(firstDevice.Write(after));
        const QByteArray settledAfter = settle(first, firstDevice);
        QVERIFY(!settledAfter.isEmpty());
        QVERIFY(endBySigterm(first));
        const QString difference = differenceFromSynced(contentOf(record), {before + settledBefore + after + settledAfter});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(second.Running());
    }

    // A record name that is not UTF-8 (the bytes \xff\xfe), as the system passes it on the
    // command line: the file has exactly that name, and no other is made.
    void aRecordNameThatIsNotUtf8IsTheFileOfThoseBytes()
    {
        QTemporaryDir storage;
        const QByteArray folder = QFile::encodeName(storage.path());
        const auto cleanUp = qScopeGuard([&folder] { RemoveAllIn(folder); });
        Pty device;
        // Through the shell: QProcess passes arguments as text, and no text encodes these bytes.
        ReceiverProcess receiver(QStringLiteral("/bin/sh"),
                                 {"-c", R"sh(exec "$0" --record "$1$(printf '\377\376').log" --connect "$2")sh",
                                  QStringLiteral(KX4_RECEIVER_BIN), storage.filePath("drive"), device.SlavePath()});
        QVERIFY(receiver.WaitUntilOpen(device.SlavePath(), 30000));
        QVERIFY(syncReceiving(receiver, device));
        const QByteArray payload = everyByteValue() + markerRuns();
        QVERIFY(device.Write(payload));
        const QByteArray settled = settle(receiver, device);
        QVERIFY(!settled.isEmpty());
        QVERIFY(endBySigterm(receiver));

        QCOMPARE(NamesIn(folder), QList<QByteArray>{"drive\xff\xfe.log"});
        const QByteArray recorded = BytesOf(folder + "/drive\xff\xfe.log");
        const QString difference = differenceFromSynced(recorded, {payload + settled});
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void aRecordReplaysThroughTheSimulatorByteForByte()
    {
        QByteArray recorded;
        std::vector<ReplayReport> reports;
        {
            Pty device;
            ReceiverProcess first(QStringLiteral(KX4_RECEIVER_BIN), {"--record", "drive.log", "--connect", device.SlavePath()});
            QVERIFY(first.WaitUntilOpen(device.SlavePath(), 30000));
            QVERIFY(syncReceiving(first, device));
            QVERIFY(device.Write(everyByteValue() + markerRuns() + flood(1'000'000)));
            QVERIFY(!settle(first, device).isEmpty());
            QVERIFY(endBySigterm(first));
            recorded = contentOf(QDir(first.Folder()).filePath("drive.log"));
            reports = summaries(first);
        }
        QTemporaryDir desk;
        const QString drive = desk.filePath("drive.log");
        QFile copy(drive);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(recorded) == recorded.size());
        copy.close();

        // The simulated device playing the record once, as fast as it is read.
        SimProcess player({"--play", drive, "--fast", "--once", "--settle-ms", "500"},
                          {.errors = SimOptions::Errors::Forwarded, .linked = true});
        QVERIFY(!player.DevicePath().isEmpty());
        ReceiverProcess second(QStringLiteral(KX4_RECEIVER_BIN), {"--record", "again.log", "--connect", player.Link()});
        QCOMPARE(player.WaitForExit(std::chrono::minutes(2)), 0);
        const QString again = QDir(second.Folder()).filePath("again.log");
        QTRY_VERIFY_WITH_TIMEOUT(contentOf(again) == recorded, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(summaries(second) == reports, 30000);
        QVERIFY(second.Running());
    }
};

QTEST_GUILESS_MAIN(RecordingEndToEnd)
#include "recording_e2e_test.moc"
