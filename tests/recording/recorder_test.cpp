// The recorder with its writer thread, on real files and FIFOs: a raw record is the bytes fed,
// a stamped one their lines behind increasing stamps; a new day moves the part aside; a writer
// that is blocked bounds the memory instead of the UI thread waiting; a FIFO, a device and a
// link stay in place at midnight; a file removed under it loses nothing fed since; a second
// recorder of a file is refused; and every failure stops the recording with exactly one
// failure, told on the UI thread.

#include "recordingfixture.h"
#include "tests/support/bytenames.h"

#include "platform/clock.h"
#include "recording/recorder.h"
#include "tests/support/failurelist.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using kx4::DiskSpace;
using kx4::FixedClock;
using kx4::FreeSpaceQuery;
using kx4::RecordFormat;
using kx4::Recorder;
using kx4::RecorderLimits;
using kx4::SystemFreeSpace;

namespace {

// A recorder with a clock the test sets and the failures it tells.
class RecorderFixture {
public:
    // The recorder is handed the fixture's clock and failure list, which are declared above it and
    // so built first; the free-space query defaults to the system's.
    explicit RecorderFixture(RecorderLimits limits = {}, FreeSpaceQuery freeSpace = SystemFreeSpace)
        : recorder(clock, failures, limits, std::move(freeSpace))
    {
        // Counts stops the recorder reports on its own; after a failure the tests expect exactly
        // one, after the operator's Stop none.
        recorder.OnStopped = [this] { ++stops; };
    }
    std::size_t told() const { return failures.entries.size(); }
    // The first failure told, as text; callers check told() before reading it.
    QString first() const { return QString::fromStdString(failures.entries.at(0)); }

    void feed(const QByteArray &bytes) { recorder.Feed(bytes.constData(), std::size_t(bytes.size())); }
    // In batches of 1 to 4096 bytes, as reads of a port come.
    void feedInBatches(const QByteArray &bytes)
    {
        // A fixed seed gives the same batch sizes on every run, and the upper bits of the step
        // drawn modulo 4096 plus 1 give a size from 1 to 4096, cut to what is left: with 10 bytes
        // left a draw of 3000 feeds 10.
        quint32 seed = 17;
        for (qsizetype from = 0; from < bytes.size();) {
            seed = seed * 1103515245 + 12345;
            const qsizetype size = std::min<qsizetype>(1 + (seed >> 16) % 4096, bytes.size() - from);
            feed(bytes.mid(from, size));
            from += size;
        }
    }

    QTemporaryDir dir;
    FixedClock clock{at(2026, 12, 17, 14, 7, 9, 123)};
    FailureList failures;
    // Declared after dir, clock and failures, so it is built after them and destroyed before them,
    // and its writer never outlives the clock or the list it tells.
    Recorder recorder;
    int stops = 0; // OnStopped calls
};

// Every byte value four times over, then markers, a 1000-byte run, three NULs and a bare CR before
// a CRLF, then NMEA-style lines until 3,000,000 bytes, so a raw record must pass every byte
// through many batches unchanged.
QByteArray everyByteMarkersAndAFlood()
{
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    bytes += "~~~\r\n***\r\n^^^" + QByteArray(1000, '*') + QByteArray(3, '\0') + "\r\r\n";
    for (int i = 0; bytes.size() < 3'000'000; ++i)
        bytes += "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M," + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Opens the read end of a FIFO without waiting, so a writer blocked in its open goes on.
int openReadEnd(const QString &fifo)
{
    // Per POSIX a nonblocking read-only open of a FIFO returns at once even with no writer, and
    // being a reader it lets a writer waiting in its blocking open go on.
    return ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
}

// Reads a FIFO until `wanted` bytes came, or its writer, connected to it, closed it (a
// deadline bounds it). Before a writer is connected a read finds nothing either.
QByteArray drain(int fd, qsizetype wanted = -1)
{
    QByteArray read;
    char buffer[65536];
    const QDeadlineTimer deadline(10000);
    // With a `wanted` count it polls until that many bytes arrive, waiting 5 ms between empty
    // reads; without one, a read of 0 ends it, whether from a closed writer or from none yet.
    while (!deadline.hasExpired() && (wanted < 0 || read.size() < wanted)) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            read.append(buffer, n);
        else if (n == 0 && wanted < 0)
            break;
        else
            QTest::qWait(5);
    }
    return read;
}

using Fault = std::function<void(RecorderFixture &, const QString &path)>;

} // namespace

// QTest's data columns and QFETCH need the column types registered with the meta-type system.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(RecordFormat)

class RecorderTest : public QObject {
    Q_OBJECT
private slots:
    void rawRecordIsEveryByteAsFed()
    {
        RecorderFixture f;
        const QString path = f.dir.filePath("drive.log");
        const QByteArray bytes = everyByteMarkersAndAFlood();
        f.recorder.Start(path, RecordFormat::Raw);
        QVERIFY(f.recorder.Recording());
        f.feedInBatches(bytes);
        f.recorder.Stop(); // writes what is queued before it returns
        QVERIFY(!f.recorder.Recording());
        // QVERIFY rather than QCOMPARE, so a mismatch does not try to print 3 MB of bytes.
        QVERIFY(contentOf(path) == bytes);
        QCOMPARE(f.told(), 0u);
    }

    void recordIsWrittenWithinASecondWhileRecording()
    {
        RecorderFixture f;
        const QString path = f.dir.filePath("drive.log");
        f.recorder.Start(path, RecordFormat::Raw);
        f.feed("$GPGGA,1\r\n$GP");
        // The unfinished "$GP" must already be on disk within the second, so a raw record does not
        // hold back a line that has not ended.
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("$GPGGA,1\r\n$GP"), 1000);
        f.feed("RMC,2\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("$GPGGA,1\r\n$GPRMC,2\r\n"), 1000);
    }

    void stampedRecordHasTheFedLinesBehindIncreasingStamps()
    {
        RecorderFixture f;
        const QString path = f.dir.filePath("drive.log");
        f.recorder.Start(path, RecordFormat::Stamped);
        QByteArray fed;
        for (int i = 0; i < 200; ++i) {
            // Lines start 7 ms apart, so even with the extra millisecond of a split line each
            // stamp is later than the one before.
            f.clock.Set(at(2026, 12, 17, 14, 7, 9, 123).addMSecs(i * 7));
            // Every third line is split over two batches, the later half a millisecond on.
            const QByteArray line = "$GPGGA," + QByteArray::number(i) + QByteArray(",\0*~^\r\n", 7);
            // Every third line is cut after 4 bytes and the rest feeds a millisecond later; other
            // lines feed whole, followed by an empty feed.
            const qsizetype cut = i % 3 == 0 ? 4 : line.size();
            f.feed(line.left(cut));
            f.clock.Set(f.clock.Now().addMSecs(1));
            f.feed(line.mid(cut));
            fed += line;
        }
        f.recorder.Stop();

        // Each record line ends in '\n', so 200 lines split into 201 parts with an empty last one;
        // the '\r' stays in each line.
        const QList<QByteArray> lines = contentOf(path).split('\n');
        QCOMPARE(lines.size(), 201);
        QCOMPARE(lines.last(), QByteArray());
        QCOMPARE(lines.first(), QByteArray("2026-12-17T14:07:09.123+01:00 $GPGGA,0,\0*~^\r", 44));
        static const QRegularExpression stamp(
            QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"));
        QByteArray bytes, previous;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // "2026-12-17T14:07:09.123+01:00" is 29 characters: 10 for the date, "T", 12 for the
            // time and 6 for the offset.
            const QByteArray stamped = lines[i].left(29);
            QVERIFY2(stamp.match(QString::fromLatin1(stamped)).hasMatch(), stamped.constData());
            // With one fixed-width format and one offset, byte order is time order, so this checks
            // that stamps strictly increase; the empty first `previous` sorts below any stamp.
            QVERIFY2(stamped > previous, stamped.constData());
            QCOMPARE(lines[i].at(29), ' ');
            // Dropping stamp and space and putting the '\n' back rebuilds exactly the bytes fed.
            bytes += lines[i].mid(30) + '\n';
            previous = stamped;
        }
        QVERIFY(bytes == fed);
    }

    void aNewDayBeginsANewPartAndMovesTheFinishedOneAside_data()
    {
        QTest::addColumn<RecordFormat>("format");
        QTest::addColumn<QByteArray>("finished");
        QTest::addColumn<QByteArray>("current");
        QTest::newRow("raw") << RecordFormat::Raw << QByteArray("a\r\nb") << QByteArray("c\r\n");
        // The unfinished "b" goes into the finished day's part with its own stamp and no line end,
        // and "c" begins the new part at its own time.
        QTest::newRow("stamped: the open line is cut at midnight")
            << RecordFormat::Stamped
            << QByteArray("2026-12-17T23:59:59.900+01:00 a\r\n2026-12-17T23:59:59.900+01:00 b")
            << QByteArray("2026-12-18T00:00:00.100+01:00 c\r\n");
    }

    void aNewDayBeginsANewPartAndMovesTheFinishedOneAside()
    {
        QFETCH(RecordFormat, format);
        QFETCH(QByteArray, finished);
        QFETCH(QByteArray, current);
        RecorderFixture f;
        const QString path = f.dir.filePath("drive.log");
        f.recorder.Start(path, format);
        f.clock.Set(at(2026, 12, 17, 23, 59, 59, 900));
        f.feed("a\r\nb");
        f.clock.Set(at(2026, 12, 18, 0, 0, 0, 100));
        f.feed("c\r\n");
        // The finished part is named with the day it holds, put between the base name and the
        // extension.
        const QString part = f.dir.filePath("drive.2026-12-17.log");
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(part), finished, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), current, 1000);
        f.recorder.Stop();
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 2);
        QCOMPARE(f.told(), 0u);
    }

    // Only a regular file named by the path has days moved aside: a FIFO's reader gets every
    // day, a device stays, a link stays a link and its target gets every day.
    void midnightLeavesAFifoADeviceAndALinkInPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO read by another thread") << "fifo";
        QTest::newRow("a device node with the numbers of /dev/null") << "device";
        QTest::newRow("a symbolic link to a file") << "link";
    }

    void midnightLeavesAFifoADeviceAndALinkInPlace()
    {
        QFETCH(QString, kind);
        // The long stop wait lets Stop return only after the FIFO reader or the link target has
        // everything.
        RecorderFixture f({.stopWaitMs = 30000}); // Stop() returns once all is written
        const QString path = f.dir.filePath("drive.log");
        const QString target = f.dir.filePath("target.log");
        if (kind == "fifo") {
            QVERIFY(makeFifo(path));
        } else if (kind == "device") {
            if (::geteuid() != 0)
                QSKIP("making a device node needs root");
            // Makes a character device with numbers 1 and 3; the open probe that follows skips
            // rather than fails on a file system that refuses device nodes.
            QCOMPARE(::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
            const int probe = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            if (probe < 0)
                QSKIP("the temporary folder's file system opens no device nodes (nodev)");
            ::close(probe);
        } else {
            // The link's target does not exist yet; what the recorder writes through the link must
            // create and fill it.
            QVERIFY(QFile::link(target, path));
        }
        QByteArray read;
        std::thread reader;
        if (kind == "fifo")
            reader = std::thread([&read, path] {
                const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC); // waits for the writer
                char buffer[4096];
                for (ssize_t n = 0; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                    read.append(buffer, n);
                if (fd >= 0)
                    ::close(fd);
            });
        f.recorder.Start(path, RecordFormat::Raw);
        f.clock.Set(at(2026, 12, 17, 23, 59, 59, 900));
        f.feed("day one\r\n");
        f.clock.Set(at(2026, 12, 18, 0, 0, 0, 100));
        f.feed("day two\r\n");
        f.clock.Set(at(2026, 12, 19, 0, 0, 0, 100));
        f.feed("day three\r\n");
        f.recorder.Stop();
        // Joined only after Stop, whose closing of the write end is what ends the reader's loop.
        if (reader.joinable())
            reader.join();
        QCOMPARE(f.told(), 0u);

        const QFileInfo named(path);
        const QByteArray days = "day one\r\nday two\r\nday three\r\n";
        if (kind == "fifo") {
            QCOMPARE(read, days);
            struct stat fifo {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &fifo) == 0 && S_ISFIFO(fifo.st_mode));
        } else if (kind == "device") {
            struct stat device {};
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &device) == 0 && S_ISCHR(device.st_mode));
            QCOMPARE(device.st_rdev, makedev(1, 3));
        } else {
            QCOMPARE(named.symLinkTarget(), target);
            QCOMPARE(contentOf(target), days);
        }
        const QStringList expected = kind == "link" ? QStringList{"drive.log", "target.log"} : QStringList{"drive.log"};
        // Listing system entries too counts a FIFO and a device node, so the check sees that no
        // dated part was made beside any of the three.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name), expected);
    }

    // What came between the last look at the name and its removal is written again into the
    // file made under it, told as one entry; nothing fed after the removal is lost.
    void aFileRemovedWhileRecordingLosesNothingFedSinceAndIsToldOnce()
    {
        RecorderFixture f({.stopWaitMs = 30000}); // Stop() returns once all is written
        const QString path = f.dir.filePath("drive.log");
        f.recorder.Start(path, RecordFormat::Raw);
        const QByteArray before = "$GPGGA,before\r\n";
        f.feed(before);
        // The removal waits until the first line is on disk, so it removes a file the recorder has
        // already written into.
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), before, 30000);
        QVERIFY(QFile::remove(path));
        QByteArray after;
        for (int i = 0; i < 300; ++i) {
            const QByteArray line = "$GPGGA," + QByteArray::number(i) + ",after\r\n";
            f.feed(line);
            after += line;
        }
        f.recorder.Stop();
        // Delivers the failure posted for the UI thread before it is counted.
        QCoreApplication::sendPostedEvents();
        const QByteArray record = contentOf(path);
        // Whether "before" is written again depends on when the recorder last found the file under
        // its name, so both records are accepted.
        QVERIFY2(record == after || record == before + after, record.left(200).constData());
        QCOMPARE(f.told(), 1u);
        QCOMPARE(f.first(), "Recorder: Recording to " + path
                                + ": the file was removed or moved away and is made again under its name, with what "
                                  "was written since it was last there");
        // A removed file is told but is no refusal, so no refused path is kept.
        QVERIFY(f.recorder.RefusedPath().isEmpty());
    }

    // Two recorders of one file, as two windows would be: the second is refused with one
    // failure and names the file, the first records on into a file that holds only its bytes.
    void aSecondRecorderOfTheSameFileIsRefusedAndTheFirstGoesOn()
    {
        RecorderFixture first({.stopWaitMs = 30000});
        const QString path = first.dir.filePath("drive.log");
        first.recorder.Start(path, RecordFormat::Raw);
        first.feed("first\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("first\r\n"), 30000);

        FixedClock clock{at(2026, 12, 17, 14, 7, 9, 123)};
        FailureList failures;
        // Its own clock and failure list keep the refusal apart from the first recorder's, which
        // must stay at no failure.
        Recorder second(clock, failures, {.stopWaitMs = 30000});
        int stops = 0;
        second.OnStopped = [&stops] { ++stops; };
        second.Start(path, RecordFormat::Stamped);
        const QByteArray refused = "second\r\n";
        second.Feed(refused.constData(), std::size_t(refused.size()));
        // The refusal is told from the writer's side, so the test polls for it.
        QTRY_COMPARE_WITH_TIMEOUT(failures.entries.size(), 1u, 30000);
        QCOMPARE(QString::fromStdString(failures.entries.front()),
                 "EFCreateError: Recording to " + path + " stopped: another recording writes into the file");
        QCOMPARE(stops, 1);
        QVERIFY(!second.Recording());
        QCOMPARE(second.RefusedPath(), path);

        first.feed("goes on\r\n");
        first.recorder.Stop();
        QCOMPARE(contentOf(path), QByteArray("first\r\ngoes on\r\n"));
        QCOMPARE(first.told(), 0u);

        // Gives the file a modification time on the second clock's day before starting again; the
        // final check expects the second's bytes added to the same file.
        QVERIFY(SetModifiedAt(QFile::encodeName(path), clock.Now())); // the second's day
        second.Start(path, RecordFormat::Raw); // free once the first has stopped
        QVERIFY(second.RefusedPath().isEmpty());
        second.Feed(refused.constData(), std::size_t(refused.size()));
        second.Stop();
        QCOMPARE(contentOf(path), QByteArray("first\r\ngoes on\r\nsecond\r\n"));
        QCOMPARE(failures.entries.size(), 1u);
    }

    void aBlockedWriterBoundsTheQueueAndStopsTheRecordingOnce_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("a FIFO nobody opens") << false;
        QTest::newRow("a FIFO opened but never read") << true;
    }

    void aBlockedWriterBoundsTheQueueAndStopsTheRecordingOnce()
    {
        QFETCH(bool, opened);
        // 512 batches of 4096 bytes make 2 MiB against a 1 MiB queue, so the bound must stop the
        // recording without Feed waiting for the writer.
        RecorderFixture f({.queueBytes = 1 << 20});
        const QString fifo = f.dir.filePath("stalled");
        QVERIFY(makeFifo(fifo));
        // Opened, the writer's open succeeds and its writes fill the pipe; not opened, the writer
        // waits in its open.
        const int reader = opened ? openReadEnd(fifo) : -1;
        f.recorder.Start(fifo, RecordFormat::Raw);
        const QByteArray batch(4096, 'x');
        for (int i = 0; i < 2 * 256; ++i) // twice the bound, and Feed returns every time
            f.feed(batch);
        QTRY_COMPARE(f.told(), 1u);
        QCOMPARE(f.first(), "EWriteError: Recording to " + fifo
                                + " stopped: the disk does not keep up (1 MiB wait to be written)");
        QVERIFY(!f.recorder.Recording());
        QCOMPARE(f.stops, 1);
        // Feeding after the failure tells nothing more, even once posted events are delivered.
        f.feed(batch);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.told(), 1u);

        // The writer goes on once the FIFO is read, and ends without writing what was dropped.
        if (opened) {
            // Draining until the writer closes finds no more than the 1 MiB bound, so what was
            // dropped past it was never written.
            QVERIFY(drain(reader).size() <= (1 << 20));
            ::close(reader);
        } else {
            ::close(openReadEnd(fifo)); // lets the writer's open return
        }
        QCOMPARE(f.told(), 1u);
    }

    void stopDoesNotWaitLongForAStalledWriterWhichFinishesLater()
    {
        // A 100 ms stop wait makes Stop return while the writer still waits in its open for a
        // reader.
        RecorderFixture f({.stopWaitMs = 100});
        const QString fifo = f.dir.filePath("stalled");
        QVERIFY(makeFifo(fifo));
        f.recorder.Start(fifo, RecordFormat::Raw);
        f.feed("queued before the stop\r\n");
        f.recorder.Stop(); // returns with the writer still in its open
        QVERIFY(!f.recorder.Recording());
        const int fd = openReadEnd(fifo);
        QVERIFY(fd >= 0);
        const QByteArray queued = "queued before the stop\r\n";
        // Once a reader comes, the writer finishes on its own and delivers what was queued before
        // the stop.
        QCOMPARE(drain(fd, queued.size()), queued);
        ::close(fd);
        QCOMPARE(f.told(), 0u);
        QCOMPARE(f.stops, 0); // the operator's stop is no failure
    }

    void belowTheFreeSpaceFloorTheRecordingStopsOnce()
    {
        // Atomic because the test changes it while the recorder's query may be reading it.
        std::atomic<qint64> available = qint64(50) << 30;
        RecorderFixture f({}, [&available](const QString &) -> std::optional<DiskSpace> {
            return DiskSpace{qint64(100) << 30, available.load()};
        });
        const QString path = f.dir.filePath("drive.log");
        f.recorder.Start(path, RecordFormat::Raw);
        f.feed("kept\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("kept\r\n"), 1000);
        // 1 GiB and 3 bytes is above the 1 GiB floor but below 5 % of the 100 GiB total, which is
        // 5 GiB, so the second line is refused.
        available = (qint64(1) << 30) + 3; // the floor is 1 GiB
        f.feed("refused\r\n");
        QTRY_COMPARE(f.told(), 1u);
        QCOMPARE(f.first(), "EWriteError: Recording to " + path
                                + " stopped: the disk is nearly full (less than 1 GiB or 5 % of it would be free)");
        QVERIFY(!f.recorder.Recording());
        // Space coming back does not resume the recording: "after" is fed to a stopped recorder
        // and the file still holds only "kept".
        available = qint64(50) << 30;
        f.feed("after\r\n");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.told(), 1u);
        QCOMPARE(contentOf(path), QByteArray("kept\r\n"));
    }

    void eachFailureStopsTheRecordingWithOneFailureAndANewOneWorks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("why");
        // For the first two rows the failure comes from the path alone, so feeding one line is
        // enough.
        const Fault feedOnly = [](RecorderFixture &f, const QString &) { f.feed("x\r\n"); };
        QTest::newRow("no such folder") << "missing/drive.log" << feedOnly << "EFCreateError"
                                        << "the file cannot be created (No such file or directory)";
        // Writes to /dev/full fail with no space left; an absolute path is used as given.
        QTest::newRow("a full disk") << "/dev/full" << feedOnly << "EWriteError"
                                     << "the file cannot be written (No space left on device)";
        // The first line must be on disk before the folder goes, so the failure is the file's
        // remaking and not its first creation.
        QTest::newRow("the folder removed") << "sub/drive.log" << Fault([](RecorderFixture &f, const QString &path) {
            f.feed("x\r\n");
            QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("x\r\n"), 1000);
            QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
            f.feed("y\r\n");
        }) << "EFCreateError" << "the file was removed and cannot be created again (No such file or directory)";
    }

    void eachFailureStopsTheRecordingWithOneFailureAndANewOneWorks()
    {
        QFETCH(QString, file);
        QFETCH(Fault, fault);
        QFETCH(QString, className);
        QFETCH(QString, why);
        RecorderFixture f;
        // Made for the row that removes it; the other rows leave it unused.
        QVERIFY(QDir(f.dir.path()).mkdir("sub"));
        const QString path = QFileInfo(file).isAbsolute() ? file : f.dir.filePath(file);
        f.recorder.Start(path, RecordFormat::Raw);
        fault(f, path);
        QTRY_COMPARE(f.told(), 1u);
        QCOMPARE(f.first(), className + ": Recording to " + path + " stopped: " + why);
        QVERIFY(!f.recorder.Recording());
        QCOMPARE(f.stops, 1);
        f.feed("more\r\n");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.told(), 1u);

        // A new recording after a failure starts cleanly, and the failure count stays at the one.
        const QString next = f.dir.filePath("next.log");
        f.recorder.Start(next, RecordFormat::Raw);
        f.feed("goes on\r\n");
        f.recorder.Stop();
        QCOMPARE(contentOf(next), QByteArray("goes on\r\n"));
        QCOMPARE(f.told(), 1u);
    }

    void aNewRecordingEndsTheOneUnderWay()
    {
        RecorderFixture f;
        // Relative names are then resolved against the temporary folder, and Path reports the
        // absolute path.
        QVERIFY(QDir::setCurrent(f.dir.path()));
        f.recorder.Start(QStringLiteral("first.log"), RecordFormat::Raw);
        QCOMPARE(f.recorder.Path(), f.dir.filePath("first.log"));
        f.feed("one\r\n");
        // Starting while recording ends the raw recording into first.log and begins a stamped one,
        // stamped with the clock's fixed time.
        f.recorder.Start(QStringLiteral("second.log"), RecordFormat::Stamped);
        QCOMPARE(f.recorder.Path(), f.dir.filePath("second.log"));
        QCOMPARE(f.recorder.Format(), RecordFormat::Stamped);
        f.feed("two\r\n");
        f.recorder.Stop();
        QCOMPARE(f.recorder.Path(), QString());
        QCOMPARE(contentOf(f.dir.filePath("first.log")), QByteArray("one\r\n"));
        QCOMPARE(contentOf(f.dir.filePath("second.log")), QByteArray("2026-12-17T14:07:09.123+01:00 two\r\n"));
        // After Stop a feed writes nothing.
        f.feed("not recorded\r\n");
        QCOMPARE(contentOf(f.dir.filePath("second.log")), QByteArray("2026-12-17T14:07:09.123+01:00 two\r\n"));
    }
};

// Runs the tests with a core application and no GUI, so posted failures can be delivered.
QTEST_GUILESS_MAIN(RecorderTest)
#include "recorder_test.moc"
