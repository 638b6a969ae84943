#pragma once
// ConnectionControl: the operator's control of the device's port, the receive state, the
// interpreter and its report files, and the once-a-second status decision. No widgets: the
// window maps what it reports onto its captions and status line.
//
// Principles of operation
// - Everything runs on the UI thread. The receive state is written here and by the
//   interpreter only.
// - Every opening, closing and reconfiguring drops the partial line and any partial marker
//   run, so a run cut by it never completes after the port is reopened.
// - The operator's commands throw what the port throws; the window's handler logs it. A port
//   that opened but failed the steps right after (its modem-status read, the purge) is closed
//   again first, so a failed Connect always leaves the port closed.
// - A refused purge before a close is logged and the close goes on, or a vanished device would
//   keep the port, and the window, open for good.
// - Automatic reconnection: after a lost device, while it is switched on (the default), the
//   same port with the same settings is tried once a second until it opens, and that open is
//   a Connect. Failed attempts are not logged. Connect, Setup, Exit and switching it off end
//   the waiting; a Connect then is an ordinary one.
//
// Functions
//   Toggle()            Connect when closed, Disconnect when open.
//   PrepareForSetup()   closes an open port and drops the partial line and markers; the
//                       caller shows the settings dialog next. Status and receiving flag stay.
//   CloseForExit()      purges and closes an open port, the program is ending.
//   OnRxChar(count)     one received-characters event: sets the receiving flag, reads up to
//                       `count` bytes and interprets them.
//   OnConnectionLost()  the port is already closed: logs the loss once, shows the closed
//                       state, and starts waiting to reconnect when switched on.
//   Tick()              the status timer's decision; a set receiving flag is cleared.
//   SetReconnect(on)    switches automatic reconnection; off ends a wait under way.
//   Reconnecting()      true while waiting for the lost device.
//   SetCommandMode(m)   how the device's marker bytes are read; drops a partial marker run.
//   OnOpenChanged       called whenever the port opens or closes, with the status the
//                       window shows at once, if any.
//   OnReceived          called with every batch exactly as read, before it is interpreted.

#include "receiver/receiveinterpreter.h"
#include "receiver/receivestate.h"
#include "receiver/reportsave.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <optional>

class Clock;
class Exception;
class ShellOpener;
class TComPort;
class TextLines;

enum class LinkStatus { Receiving, Connected, NotConnected };

class ConnectionControl {
public:
    using FailureHandler = std::function<void(const Exception &)>;
    using OpenChangedEvent = std::function<void(bool open, std::optional<LinkStatus> shownAtOnce)>;
    using ReceivedEvent = std::function<void(const char *data, std::size_t count)>;

    static constexpr int kReconnectIntervalMs = 1000;

    // `onFailure` logs what is met outside an operator's command: failed lines and saves,
    // refused purges before a close, the lost device.
    ConnectionControl(TComPort &port, TextLines &lines, ShellOpener &opener, const Clock &clock,
                      QString reportDirectory, FailureHandler onFailure);

    void Toggle();
    void PrepareForSetup();
    void CloseForExit();
    void OnRxChar(int count);
    void OnConnectionLost(int errorCode);
    LinkStatus Tick();

    void SetReconnect(bool on);
    bool Reconnect() const { return m_reconnect; }
    bool Reconnecting() const { return m_retry.isActive(); }

    void SetCommandMode(CommandMode mode) { m_interpreter.SetMode(mode); }
    CommandMode GetCommandMode() const { return m_interpreter.Mode(); }

    // What the interpreter carries between batches; tests look at it and seed it.
    ReceiveState &State() { return m_state; }

    OpenChangedEvent OnOpenChanged;
    ReceivedEvent OnReceived;

private:
    void open();
    void closePort();
    void purgeBeforeClose();
    void fail(const Exception &failure) const; // to the failure handler, if there is one
    void showClosed();
    void attemptReconnect();
    void notify(bool open, std::optional<LinkStatus> shownAtOnce);

    TComPort &m_port;
    FailureHandler m_onFailure;
    ReceiveState m_state;
    ReportSave m_reports;
    ReceiveInterpreter m_interpreter;
    QByteArray m_received; // one read buffer for every batch, not one allocation per batch
    QTimer m_retry;        // runs only while waiting for a lost device
    bool m_reconnect = true;
};
