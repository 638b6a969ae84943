#pragma once
// TComPort: a serial port component for a program that receives text from a device.
//
// Principles of operation
// - Everything runs on the thread that owns the component (the UI thread). Qt SerialPort
//   reports arriving data through the event loop, so data keeps arriving inside every event
//   loop, modal dialogs included; no thread of our own and no locking is needed.
// - Settings are plain values (TComPortSettings). Changing them while the port is open has
//   no effect until the next Open().
// - Every failure is an EComPort whose message names the failing step and ends in
//   " (win error code: N)" with the system's error number of the failing call.
// - Handlers are plain callbacks, called from the component's own event boundary. A failure
//   of the program's exception family that escapes one goes to the failure sink the owner
//   gave (SetFailureSink), so it is logged and reception goes on; with no sink, or a failing
//   one, it is written to the log output, never into Qt's dispatch.
// - The library needs Qt Core and Qt SerialPort only: the settings dialog is given to the
//   component (SetSetupDialog) by its owner, from a library of its own (serial/comsetupfrm.h).
// - Reading is paced (serial/readpacing.h): after a slow batch Qt's read notifier, the
//   QSocketNotifier the QSerialPort keeps on its descriptor, is disabled for a rest and then
//   enabled again, so a trickle wakes the program about 33 times a second however finely the
//   device delivers it. Without that notifier (another Qt) every arrival is read at once.
// - The QSerialPort exists only while the port is open. Close() may run inside one of its
//   signals (a handler that closes the port); the object is then deleted once that emission
//   has unwound.
//
// Functions
//   Open()                opens the device the configured name stands for (links resolved)
//                         exclusively: Qt's lock file, TIOCEXCL and an flock on the descriptor,
//                         so a second opener by any name is refused (access denied, 13); a
//                         device that another live program's UUCP lock file names is refused
//                         as busy (16) and its lock left alone (devicelock.h). Then
//                         applies its settings: line settings, then DTR and RTS, then one
//                         read of the modem lines. "Unable to open com port" when the open
//                         fails; "SetCommState function failed" when a setting is refused, the
//                         port is then closed again. A device without modem lines (a
//                         pseudo-terminal) is not a refused setting. "GetCommModemStatus
//                         function failed" when the modem lines cannot be read: the port stays
//                         open. Does nothing when already open. Every failure is also logged
//                         at debug level in the category kx4.serial (off unless asked for by
//                         QT_LOGGING_RULES), so retries that log no entry can be seen.
//   Close()               discards what is queued and closes the port. Never fails; does
//                         nothing when already closed. An open port is also closed, and its
//                         lock file removed, when the process ends without destroying the
//                         component (exit() from anywhere, an exception that escapes; see
//                         platform/processend.h).
//   ClearBuffer(in, out)  discards the input and/or output queues (kernel and Qt's buffer);
//                         "PurgeComm function failed" when the driver refuses. Does nothing
//                         while the port is closed.
//   ReadStr(str, count)   reads up to `count` waiting bytes into `str` (sized to what was read,
//                         and zero-terminated like every QByteArray), returns how many. It does
//                         not wait. "ReadFile function failed" when the read fails or the port
//                         is closed.
//   Connected()           true exactly while the port is open.
//   BytesWaiting()        true while the open port holds bytes the program has not read: in
//                         Qt's buffer or still in the kernel's queue.
//   ShowSetupDialog()     the settings dialog, modal, centred on the screen; OK replaces the
//                         settings. "Registry error" when the system's port list cannot be
//                         read; no dialog is shown then. Without a dialog given, the port list
//                         is read and nothing else happens.
//   SetSetupDialog(d)     the dialog ShowSetupDialog shows.
//   SetFailureSink(s)     where a handler's failure goes; `s` outlives the component.
//   OnRxChar              called with the number of bytes waiting in Qt's buffer when new data
//                         has arrived and that number is above 0. That buffer holds at most
//                         kReadBufferSize bytes; past it Qt stops reading until the handler
//                         reads, and the device's bytes wait in the kernel's tty queue (a
//                         pseudo-terminal's writer, or a device under flow control, is held
//                         back; a serial driver without flow control drops what overflows).
//   OnConnectionLost      called once when the open port's device goes away (unplugged,
//                         pseudo-terminal closed), with EIO; the port is already closed by
//                         then, and may be opened again inside.

#include "platform/processend.h"
#include "serial/comsettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kx4 {

class ExceptionSink;
class PortList;

class TComPort : public QObject {
    Q_OBJECT
public:
    // Qt's read buffer: 1 MiB is 41 s at 256,000 baud, the fastest rate the settings dialog
    // offers, and 91 s of a UI thread stopped at 115,200 (a large report saved to a slow disk
    // takes seconds), while a program out of memory is not pushed further by a fast feed.
    static constexpr qint64 kReadBufferSize = 1024 * 1024;

    using RxCharEvent = std::function<void(QObject *sender, int count)>;
    using ConnectionLostEvent = std::function<void(QObject *sender, int errorCode)>;
    // Shows the settings dialog for `ports` and `current`; the chosen settings on OK, nothing
    // on Cancel.
    using SetupDialog = std::function<std::optional<TComPortSettings>(const QStringList &ports,
                                                                      const TComPortSettings &current)>;

    explicit TComPort(QObject *parent = nullptr);
    ~TComPort() override; // closes a port that is still open

    const TComPortSettings &Settings() const { return m_settings; }
    void SetSettings(const TComPortSettings &settings) { m_settings = settings; }
    // The list the settings dialog offers; the system's ports unless replaced (tests).
    void SetPortList(std::shared_ptr<const PortList> ports);
    void SetSetupDialog(SetupDialog dialog) { m_setupDialog = std::move(dialog); }
    void SetFailureSink(ExceptionSink *failures) { m_failures = failures; }

    // Virtual so that a test can stand in a port whose driver refuses a step.
    virtual void Open();
    void Close();
    virtual void ClearBuffer(bool input, bool output);
    int ReadStr(QByteArray &str, int count);
    bool Connected() const;
    // True while the open port has bytes not read yet, in Qt's buffer or the kernel's queue.
    bool BytesWaiting() const;
    void ShowSetupDialog();

    RxCharEvent OnRxChar;
    ConnectionLostEvent OnConnectionLost;

private:
    void open(); // Open() once the port is known to be closed
    void handleReadyRead();
    void handleError(QSerialPort::SerialPortError error);
    void restAfter(qint64 batch, qint64 sinceLastUs);
    void applySettings();
    [[noreturn]] void failOpen(const char *message, int errorCode);
    template <typename Call>
    void dispatchGuarded(Call &&call);

    TComPortSettings m_settings;
    std::shared_ptr<const PortList> m_portList;
    SetupDialog m_setupDialog;
    ExceptionSink *m_failures = nullptr;
    std::unique_ptr<QSerialPort> m_port; // present only while open
    std::unique_ptr<AtProcessEnd> m_closeAtProcessEnd; // while open
    bool m_applying = false;             // Open() is applying the settings
    int m_dispatchDepth = 0;             // signals of m_port being delivered
    QPointer<QSocketNotifier> m_reads;   // m_port's read notifier, when it has one
    QTimer m_rest;                       // while running, m_reads rests
    QElapsedTimer m_sinceBatch;          // since the last batch arrived
};

} // namespace kx4
