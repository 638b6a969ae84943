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
//   of the program's exception family that escapes one is handed to the application's
//   exception hook there (HandleException), so it is logged and reception goes on.
//
// Functions
//   Open()                opens the configured port exclusively and applies its settings;
//                         "Unable to open com port" when the open fails, "SetCommState
//                         function failed" when a line setting is refused (the port is then
//                         closed again). A device without modem lines (a pseudo-terminal) is
//                         not a refused setting. Does nothing when already open.
//   Close()               discards what is queued and closes the port. Never fails; does
//                         nothing when already closed.
//   ClearBuffer(in, out)  discards the input and/or output queues (kernel and Qt's buffer);
//                         "PurgeComm function failed" when the driver refuses.
//   ReadStr(str, count)   reads up to `count` waiting bytes into `str`, returns how many.
//   Connected()           true exactly while the port is open.
//   ShowSetupDialog()     the settings dialog, modal; OK replaces the settings.
//                         "Registry error" when the system's port list cannot be read.
//   OnRxChar              called with the number of waiting bytes when it is above 0.
//   OnConnectionLost      called once when the open port's device goes away (unplugged,
//                         pseudo-terminal closed); the port is already closed by then.

#include "serial/comsettings.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>

#include <functional>
#include <memory>

class PortList;

class TComPort : public QObject {
    Q_OBJECT
public:
    using RxCharEvent = std::function<void(QObject *sender, int count)>;
    using ConnectionLostEvent = std::function<void(QObject *sender, int errorCode)>;

    explicit TComPort(QObject *parent = nullptr);
    ~TComPort() override; // closes a port that is still open

    const TComPortSettings &Settings() const { return m_settings; }
    void SetSettings(const TComPortSettings &settings) { m_settings = settings; }
    // The list the settings dialog offers; the system's ports unless replaced (tests).
    void SetPortList(std::shared_ptr<const PortList> ports);

    void Open();
    void Close();
    void ClearBuffer(bool input, bool output);
    int ReadStr(QByteArray &str, int count);
    bool Connected() const;
    void ShowSetupDialog();

    RxCharEvent OnRxChar;
    ConnectionLostEvent OnConnectionLost;

private:
    void handleReadyRead();
    void handleError(QSerialPort::SerialPortError error);
    void applySettings();
    [[noreturn]] void failOpen(const char *message, int errorCode);

    TComPortSettings m_settings;
    std::shared_ptr<const PortList> m_portList;
    std::unique_ptr<QSerialPort> m_port; // present only while open
};
