// TComPort over real pseudo-terminals: the test holds the master side as the device.

#include "platform/exceptionhook.h"
#include "platform/exceptions.h"
#include "serial/comport.h"
#include "tests/support/pty.h"

#include <QtTest>

#include <cerrno>
#include <functional>

Q_DECLARE_METATYPE(std::function<void(TComPortSettings &)>)

namespace {

using SettingsChange = std::function<void(TComPortSettings &)>;

constexpr qsizetype kPtyRun = 4096;

// Reads every announced batch the way the main window's handler does, and checks that each
// announced count was there to read.
class Reader {
public:
    explicit Reader(TComPort &port) : m_port(port)
    {
        port.OnRxChar = [this](QObject *sender, int count) { onRxChar(sender, count); };
    }

    QByteArray received;
    int events = 0;
    bool countsHeld = true;   // every ReadStr returned the announced count, sender was the port
    bool reading = true;      // false: leave the bytes waiting
    std::function<void()> afterRead;

private:
    void onRxChar(QObject *sender, int count)
    {
        ++events;
        if (!reading)
            return;
        QByteArray chunk;
        const int read = m_port.ReadStr(chunk, count);
        countsHeld = countsHeld && sender == &m_port && count > 0 && read == count && chunk.size() == count;
        received += chunk;
        if (afterRead)
            afterRead();
    }

    TComPort &m_port;
};

TComPortSettings settingsFor(const Pty &pty)
{
    TComPortSettings settings;
    settings.Port = pty.SlavePath();
    return settings;
}

QByteArray everyByteValue()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

QString messageOfOpen(TComPort &port)
{
    try {
        port.Open();
    } catch (const EComPort &e) {
        return QString::fromStdString(e.Message());
    }
    return {};
}

} // namespace

class TComPortTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetExceptionHook({}); }

    void receivedBytes_arriveExactly_data();
    void receivedBytes_arriveExactly();
    void clearBuffer_discardsWaitingBytes_data();
    void clearBuffer_discardsWaitingBytes();
    void refusedOpen_leavesPortClosed_data();
    void refusedOpen_leavesPortClosed();
    void ptyWithoutModemLines_opensWithEachSetting_data();
    void ptyWithoutModemLines_opensWithEachSetting();
    void secondOpener_isKeptOutWhileFirstHoldsPort();
    void lostDevice_closesOnceAndPortOpensAgain_data();
    void lostDevice_closesOnceAndPortOpensAgain();
    void handlerFailure_isLoggedAndReceptionGoesOn_data();
    void handlerFailure_isLoggedAndReceptionGoesOn();
    void closeInsideRxChar_isSafe();
    void closedPort_callsAreHarmless();
};

void TComPortTest::receivedBytes_arriveExactly_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("every byte value, NUL and 0x80-0xFF included") << everyByteValue();
    QTest::newRow("CR alone, CR LF, LF CR: no line discipline") << QByteArray("a\rb\r\nc\n\rd\r");
    QTest::newRow("32 KB burst, several batches") << everyByteValue().repeated(128);
}

void TComPortTest::receivedBytes_arriveExactly()
{
    QFETCH(QByteArray, payload);
    Pty pty;
    TComPort port;
    port.SetSettings(settingsFor(pty));
    Reader reader(port);
    port.Open();
    QVERIFY(port.Connected());

    // A pty queues only about 12 KB, so the device writes in runs the reader keeps up with.
    for (qsizetype sent = 0; sent < payload.size(); sent += kPtyRun) {
        QVERIFY(pty.Write(payload.mid(sent, kPtyRun)));
        QTRY_COMPARE_WITH_TIMEOUT(reader.received.size(), std::min(sent + kPtyRun, payload.size()), 10000);
    }
    QCOMPARE(reader.received, payload);
    QVERIFY(reader.countsHeld);
}

void TComPortTest::clearBuffer_discardsWaitingBytes_data()
{
    QTest::addColumn<bool>("inQtBuffer");
    QTest::newRow("still in the kernel queue") << false;
    QTest::newRow("already in Qt's read buffer") << true;
}

void TComPortTest::clearBuffer_discardsWaitingBytes()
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

void TComPortTest::refusedOpen_leavesPortClosed_data()
{
    QTest::addColumn<SettingsChange>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing port") << SettingsChange([](TComPortSettings &s) { s.Port = "/dev/kx4-no-such-port"; })
                                  << "Unable to open com port (win error code: 2)";
    QTest::newRow("7 data bits, refused by a pty") << SettingsChange([](TComPortSettings &s) { s.DataBits = TDataBits::dbSeven; })
                                                   << "SetCommState function failed (win error code: 22)";
    QTest::newRow("even parity, refused by a pty") << SettingsChange([](TComPortSettings &s) { s.Parity.Bits = TParityBits::prEven; })
                                                   << "SetCommState function failed (win error code: 22)";
    QTest::newRow("1.5 stop bits: none in termios") << SettingsChange([](TComPortSettings &s) { s.StopBits = TStopBits::sbOne5StopBits; })
                                                       << "SetCommState function failed (win error code: 22)";
}

void TComPortTest::refusedOpen_leavesPortClosed()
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

void TComPortTest::ptyWithoutModemLines_opensWithEachSetting_data()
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

void TComPortTest::ptyWithoutModemLines_opensWithEachSetting()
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

void TComPortTest::secondOpener_isKeptOutWhileFirstHoldsPort()
{
    Pty pty;
    TComPort first;
    first.SetSettings(settingsFor(pty));
    Reader reader(first);
    first.Open();

    TComPort second;
    second.SetSettings(settingsFor(pty));
    QVERIFY(messageOfOpen(second).startsWith("Unable to open com port (win error code: "));
    QVERIFY(!second.Connected());

    QVERIFY(pty.Write("still mine"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("still mine"), 10000);

    first.Close();
    second.Open();
    QVERIFY(second.Connected());
}

void TComPortTest::lostDevice_closesOnceAndPortOpensAgain_data()
{
    QTest::addColumn<bool>("reopenInsideHandler");
    QTest::newRow("reopened afterwards") << false;
    QTest::newRow("reopened inside the lost-connection handler") << true;
}

void TComPortTest::lostDevice_closesOnceAndPortOpensAgain()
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
    // Qt repeats the read error for as long as the port stays open: none may come through.
    QTest::qWait(300);
    QCOMPARE(losses, 1);
    QCOMPARE(port.Connected(), reopenInsideHandler);

    pty.reset();
    if (!reopenInsideHandler) {
        port.SetSettings(settingsFor(replacement));
        port.Open();
    }
    QVERIFY(replacement.Write("back"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("back"), 10000);
    QCOMPARE(losses, 1);
}

void TComPortTest::handlerFailure_isLoggedAndReceptionGoesOn_data()
{
    QTest::addColumn<bool>("hookInstalled");
    QTest::newRow("to the installed hook") << true;
    QTest::newRow("no hook: to the log, not into Qt") << false;
}

void TComPortTest::handlerFailure_isLoggedAndReceptionGoesOn()
{
    QFETCH(bool, hookInstalled);
    QStringList logged;
    if (hookInstalled) {
        SetExceptionHook([&](const Exception &e) {
            logged << QString::fromLatin1(e.ClassName()) + ": " + QString::fromStdString(e.Message());
        });
    } else {
        QTest::ignoreMessage(QtWarningMsg, "Unhandled EWriteError: Failed to Save Stream");
    }
    Pty pty;
    TComPort port;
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
    if (hookInstalled)
        QCOMPARE(logged, QStringList{"EWriteError: Failed to Save Stream"});

    QVERIFY(pty.Write("second"));
    QTRY_COMPARE_WITH_TIMEOUT(reader.received, QByteArray("firstsecond"), 10000);
    QVERIFY(port.Connected());
}

void TComPortTest::closeInsideRxChar_isSafe()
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

void TComPortTest::closedPort_callsAreHarmless()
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

QTEST_GUILESS_MAIN(TComPortTest)
#include "comport_test.moc"
