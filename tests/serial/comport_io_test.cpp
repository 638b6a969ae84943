// TComPort reading over real pseudo-terminals: the test holds the master side as the device.

#include "tests/serial/portreader.h"
#include "tests/support/failurelist.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <thread>

using kx4::EComPort;
using kx4::EOutOfResources;
using kx4::EWriteError;
using kx4::Exception;
using kx4::ExceptionSink;
using kx4::TComPort;

namespace {

// A pty queues only about 12 KB, so the device writes in runs the reader keeps up with.
constexpr qsizetype kPtyRun = 4096;

QByteArray everyByteValue()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

// A log that cannot take the entry, as a full view's reserve cannot.
class FailingSink final : public ExceptionSink {
public:
    void Log(const Exception &) override { throw EOutOfResources("RichEdit line insertion error"); }
    void Note(std::string_view, std::string_view) override {}
};

} // namespace

class ComPortIoTest : public QObject {
    Q_OBJECT
private slots:
    void receivedBytes_arriveExactly_data();
    void receivedBytes_arriveExactly();
    void clearBuffer_discardsWaitingBytes_data();
    void clearBuffer_discardsWaitingBytes();
    void handlerFailure_isLoggedAndReceptionGoesOn_data();
    void handlerFailure_isLoggedAndReceptionGoesOn();
    void closeInsideRxChar_isSafe();
    void closedPort_callsAreHarmless();
    void readStr_intoReusedArray_holdsOnlyThisRead();
    void readerThatDoesNotRead_holdsTheDeviceBackAtOneMiB();
    void trickle_isReadInRests();
    void lostDevice_whileResting_isReported();
};

void ComPortIoTest::receivedBytes_arriveExactly_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("every byte value, NUL and 0x80-0xFF included") << everyByteValue();
    QTest::newRow("CR alone, CR LF, LF CR: no line discipline") << QByteArray("a\rb\r\nc\n\rd\r");
    QTest::newRow("32 KB burst, several batches") << everyByteValue().repeated(128);
}

void ComPortIoTest::receivedBytes_arriveExactly()
{
    QFETCH(QByteArray, payload);
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    port.Open();
    QVERIFY(port.Connected());

    for (qsizetype sent = 0; sent < payload.size(); sent += kPtyRun) {
        QVERIFY(pty.Write(payload.mid(sent, kPtyRun)));
        QTRY_COMPARE_WITH_TIMEOUT(reader.received.size(), std::min(sent + kPtyRun, payload.size()), 10000);
    }
    QCOMPARE(reader.received, payload);
    QVERIFY(reader.countsHeld);
}

void ComPortIoTest::clearBuffer_discardsWaitingBytes_data()
{
    QTest::addColumn<bool>("inQtBuffer");
    QTest::newRow("still in the kernel queue") << false;
    QTest::newRow("already in Qt's read buffer") << true;
}

void ComPortIoTest::clearBuffer_discardsWaitingBytes()
{
    QFETCH(bool, inQtBuffer);
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    reader.reading = false;
    port.Open();

    QVERIFY(pty.Write("stale bytes\r\n"));
    if (inQtBuffer)
        QTRY_VERIFY_WITH_TIMEOUT(reader.events > 0, 10000);
    port.ClearBuffer(true, true);
    QVERIFY(port.Connected());

    reader.reading = true;
    QVERIFY(pty.Write("fresh"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("fresh"), 10000);
    QVERIFY(reader.countsHeld);
}

void ComPortIoTest::handlerFailure_isLoggedAndReceptionGoesOn_data()
{
    QTest::addColumn<QString>("sink");
    QTest::newRow("to the failure sink") << "given";
    QTest::newRow("no sink: to the log, not into Qt") << "none";
    QTest::newRow("a sink that fails: to the log, not into Qt") << "failing";
}

void ComPortIoTest::handlerFailure_isLoggedAndReceptionGoesOn()
{
    QFETCH(QString, sink);
    FailureList logged;
    FailingSink failing;
    if (sink == "none")
        QTest::ignoreMessage(QtWarningMsg, "Unhandled EWriteError: Failed to Save Stream");
    if (sink == "failing")
        QTest::ignoreMessage(QtWarningMsg, "Unhandled EOutOfResources: RichEdit line insertion error");
    Pty pty;
    TComPort port;
    if (sink != "none")
        port.SetFailureSink(sink == "given" ? static_cast<ExceptionSink *>(&logged) : &failing);
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    bool failNext = true;
    reader.afterRead = [&] {
        if (std::exchange(failNext, false))
            throw EWriteError("Failed to Save Stream");
    };
    port.Open();

    QVERIFY(pty.Write("first"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("first"), 10000);
    if (sink == "given")
        QCOMPARE(logged.entries, std::vector<std::string>{"EWriteError: Failed to Save Stream"});

    QVERIFY(pty.Write("second"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("firstsecond"), 10000);
    QVERIFY(port.Connected());
}

void ComPortIoTest::closeInsideRxChar_isSafe()
{
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    reader.afterRead = [&] { port.Close(); };
    port.Open();

    QVERIFY(pty.Write("last words"));
    QTRY_VERIFY_WITH_TIMEOUT(!port.Connected(), 10000);
    QCOMPARE(reader.received, QByteArray("last words"));
    // The closed QSerialPort is deleted once its emission has unwound; then the port reopens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    reader.afterRead = nullptr;
    port.Open();
    QVERIFY(pty.Write("again"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("last wordsagain"), 10000);
}

void ComPortIoTest::closedPort_callsAreHarmless()
{
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);

    port.Close();
    port.ClearBuffer(true, true);
    QByteArray str("left over");
    try {
        port.ReadStr(str, 4);
        QFAIL("ReadStr on a closed port read something");
    } catch (const EComPort &e) {
        QCOMPARE(QString::fromStdString(e.Message()), "ReadFile function failed (win error code: 9)");
    }
    QVERIFY(str.isEmpty());

    port.Open();
    port.Open(); // already open: nothing happens
    QVERIFY(pty.Write("one"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("one"), 10000);
    port.Close();
    port.Close();
    QVERIFY(!port.Connected());
}

// The window reads every batch into one array: what an earlier, longer read left there must
// never show, whether the count asked for is exact or more than is waiting.
void ComPortIoTest::readStr_intoReusedArray_holdsOnlyThisRead()
{
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    reader.reading = false;
    port.Open();
    const struct {
        QByteArray sent;
        int count;
    } reads[] = {{"ABCDEFGHIJ", 10}, {"xy", 2}, {"z", 64}};
    QByteArray str;
    for (const auto &read : reads) {
        const int before = reader.events;
        QVERIFY(pty.Write(read.sent));
        QTRY_VERIFY_WITH_TIMEOUT(reader.events > before, 10000);
        QCOMPARE(port.ReadStr(str, read.count), int(read.sent.size()));
        QCOMPARE(str, read.sent);
        QCOMPARE(str.constData()[str.size()], '\0');
    }
}

// A handler that leaves the bytes waiting (a UI thread busy elsewhere) holds the device back once
// Qt's buffer has 1 MiB: the process does not grow with what the device sends, and nothing is
// lost, the pseudo-terminal's writer waits in the kernel's queue until reading goes on.
void ComPortIoTest::readerThatDoesNotRead_holdsTheDeviceBackAtOneMiB()
{
    constexpr int kMiB = 1024 * 1024;
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    reader.reading = false;
    port.Open();
    const QByteArray payload = everyByteValue().repeated(4 * kMiB / 256);
    std::atomic<bool> written = false;
    std::thread device([&] { written = pty.Write(payload); });
    const auto joined = qScopeGuard([&] { device.join(); });

    QTRY_VERIFY_WITH_TIMEOUT(reader.largestCount >= kMiB, 20000);
    QVERIFY(!written);
    // Reading goes on, as the handler's next event does.
    reader.reading = true;
    QByteArray waiting;
    port.ReadStr(waiting, reader.largestCount);
    reader.received = waiting;
    QTRY_COMPARE_WITH_TIMEOUT(reader.received.size(), payload.size(), 20000);
    QVERIFY(reader.received == payload);
    QVERIFY(reader.largestCount <= kMiB);
}

// A device that sends a byte every millisecond is read in batches at least a rest apart, not
// once for every byte, and nothing is lost or reordered.
void ComPortIoTest::trickle_isReadInRests()
{
    constexpr int kPieces = 100;
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    QElapsedTimer clock;
    clock.start();
    qint64 firstAt = -1;
    qint64 lastAt = -1;
    reader.afterRead = [&] {
        lastAt = clock.elapsed();
        if (firstAt < 0)
            firstAt = lastAt;
    };
    port.Open();
    QByteArray payload;
    for (int i = 0; i < kPieces; ++i)
        payload += char('0' + i % 10);
    std::atomic<bool> written = true;
    std::thread device([&] {
        for (char byte : payload) {
            written = written && pty.Write(QByteArray(1, byte));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto joined = qScopeGuard([&] { device.join(); });

    QTRY_COMPARE_WITH_TIMEOUT(reader.received.size(), payload.size(), 20000);
    QCOMPARE(reader.received, payload);
    QVERIFY(written);
    QVERIFY(reader.countsHeld);
    // Every batch after the first waited a rest of 30 ms (a timer may fire up to 5 % early).
    const qint64 span = lastAt - firstAt;
    QVERIFY2(reader.events <= span / 25 + 1, qPrintable(QString("%1 batches in %2 ms").arg(reader.events).arg(span)));
}

// The device goes away while the port rests after a batch: the loss is still reported, once.
void ComPortIoTest::lostDevice_whileResting_isReported()
{
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    int losses = 0;
    port.OnConnectionLost = [&](QObject *, int code) {
        ++losses;
        QCOMPARE(code, EIO);
    };
    reader.afterRead = [&] { pty.CloseMaster(); };
    port.Open();

    QVERIFY(pty.Write("last"));
    QTRY_COMPARE_WITH_TIMEOUT(losses, 1, 10000);
    QCOMPARE(reader.received, QByteArray("last"));
    QVERIFY(!port.Connected());
}

QTEST_GUILESS_MAIN(ComPortIoTest)
#include "comport_io_test.moc"
