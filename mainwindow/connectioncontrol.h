#pragma once
// ConnectionControl: the operator's control of the device's port, the port's received-data
// handler with the interpreter and its report files, and the once-a-second status decision.
// No widgets: the window draws what it is told (one ConnectionState a change) onto its caption,
// status line and status field, and is not on the data path.
//
// Principles of operation
// - Everything runs on the UI thread. The port's data goes straight to ComPort1RxChar here,
//   which reads it into one batch (its bytes and when they were read) and hands that, in
//   order, to the recorder, the interpreter and the observer it was given; the receive state
//   is the interpreter's own. The receiving flag is this class's.
// - The observer counts from the operator's Connect: an automatic reconnect only tells it that
//   the port opened again, a close or a loss that it closed.
// - Every opening, closing and reconfiguring drops the partial line and any partial marker
//   run, so a run cut by it never completes after the port is reopened.
// - The operator's commands throw what the port throws; the window's handler logs it. A port
//   that opened but failed the steps right after (its modem-status read, the purge) is closed
//   again first, so a failed Connect always leaves the port closed.
// - A refused purge before a close is logged and the close goes on, or a vanished device would
//   keep the port, and the window, open for good.
// - Automatic reconnection: after a lost device, while it is switched on (the default), the
//   same port with the same settings is tried once a second until it opens, and that open is
//   a Connect, marked in the view with one entry ("TComPort", "Connection to the port was
//   restored"), so two stretches of reception never run into each other unmarked. Failed
//   attempts are not logged, but a failure other than the one before is told (OnStateChanged,
//   waitFailure) for the status field. Connect, Setup, Exit and switching it off end the waiting; a
//   Connect then is an ordinary one. A port that cannot be opened at start (ConnectAtStart)
//   is waited for the same way: the device may be plugged in later.
//
// Functions
//   Toggle()            Connect when closed, Disconnect when open.
//   ConnectAtStart()    Connect; when that fails and reconnection is on, waits for the port
//                       as after a loss (no entry when it opens). Throws what Connect throws.
//   PrepareForSetup()   closes an open port and drops the partial line and markers; the
//                       caller shows the settings dialog next. Status and receiving flag stay.
//   CloseForExit()      purges and closes an open port, the program is ending.
//   ComPort1RxChar(sender, count)
//                       the port's received-characters event: sets the receiving flag, reads
//                       up to `count` bytes and hands the batch to its readers.
//   ComPort1ConnectionLost(sender, code)
//                       the port is already closed: logs the loss once, shows the closed
//                       state, and starts waiting to reconnect when switched on.
//   TakeStatus()        the status timer's decision; takes (clears) the receiving flag. An
//                       open port is receiving when a received-characters event ran since
//                       the last decision or within the last second, or bytes wait to be
//                       read: a tick that comes right after a late one, or behind a long
//                       picture or save, does not call a flood "not receiving".
//   SetStatusClock(ms)  the monotonic clock (ms) the decision uses; tests give their own.
//   SetReconnect(on)    switches automatic reconnection; off ends a wait under way.
//   Reconnecting()      true while waiting for the lost device.
//   ReconnectAttempts() the attempts made since the wait began.
//   WaitFailure()       while waiting, the error number of the last failed attempt, once an
//                       attempt failed otherwise than the one before it (the first one than
//                       the failure that began the wait): the device came back refused, say.
//   SetReconnectInterval(ms)  how often a wait tries; kReconnectIntervalMs unless set.
//   SetCommandMode(m)   how the device's marker bytes are read; drops a partial marker run.
//   SaveViewAs(path, replace)
//                       the operator's save into a file of their choosing (ReportSave::SaveAs):
//                       confirmed in the view, not opened. Throws what the save throws.
//   NextReportName(), ReportDirectory()
//                       the name a CSV report would get now, and the folder reports go to.
//   OnStateChanged      called once at the end of each command or event that changed the
//                       connection's state (open, waiting, why, the port, a status to show at
//                       once), with the state it leaves; also when the command then throws.
//   OnNotice            a notice for the operator, outside the view: in the runs mode a save
//                       that standard NMEA checksums commanded, once a connection.

#include "mainwindow/connectionstate.h"
#include "receiver/receiveinterpreter.h"
#include "receiver/reportsave.h"

#include <QByteArray>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <optional>

class QObject;

namespace kx4 {

class Clock;
class Exception;
class ExceptionSink;
class Recorder;
class ShellOpener;
class TComPort;
class TextLines;
namespace glance {
class Observer;
} // namespace glance

enum class Notice { ChecksumSaves };

// Who reads each batch beside the interpreter; either may be absent.
struct BatchReaders {
    Recorder *recorder = nullptr; // before the interpreter: the record holds what came, as it came
    glance::Observer *observer = nullptr; // after it: counts from Connect, not from a reconnect
};

class ConnectionControl final {
public:
    using StateChangedEvent = std::function<void(const ConnectionState &)>;

    static constexpr int kReconnectIntervalMs = 1000;

    // Takes the port's data and connection-lost events for itself. `failures` logs what is met
    // outside an operator's command: failed lines and saves, refused purges before a close,
    // the lost device.
    ConnectionControl(TComPort &port, TextLines &lines, ShellOpener &opener, const Clock &clock,
                      QString reportDirectory, ExceptionSink &failures, BatchReaders readers = {});

    void Toggle();
    void ConnectAtStart();
    void PrepareForSetup();
    void CloseForExit();
    void ComPort1RxChar(QObject *Sender, int Count);
    void ComPort1ConnectionLost(QObject *Sender, int ErrorCode);
    LinkStatus TakeStatus();
    static constexpr qint64 kReceivingWindowMs = 1000;
    using Milliseconds = std::function<qint64()>;
    void SetStatusClock(Milliseconds now) { m_steady = std::move(now); }

    void SetReconnect(bool on);
    bool Reconnect() const { return m_reconnect; }
    bool Reconnecting() const { return m_retry.isActive(); }
    int ReconnectAttempts() const { return m_attempts; }
    std::optional<int> WaitFailure() const { return m_waitFailure; }
    void SetReconnectInterval(int ms) { m_retry.setInterval(ms); }

    void SetCommandMode(CommandMode mode) { m_interpreter.SetMode(mode); }
    CommandMode GetCommandMode() const { return m_interpreter.Mode(); }

    QString SaveViewAs(const QString &path, bool replace) { return m_reports.SaveAs(path, replace); }
    QString NextReportName() const { return m_reports.NextName(ReportKind::Csv); }
    const QString &ReportDirectory() const { return m_reports.Directory(); }

    StateChangedEvent OnStateChanged;
    std::function<void(Notice)> OnNotice;

private:
    void changing(const std::function<void()> &change);
    void tellState();
    void toggle();
    void open(bool reconnecting = false);
    void closePort();
    void purgeBeforeClose();
    void showClosed();
    void attemptReconnect();
    void startWaiting(bool afterLoss, int code);
    void noteFailedAttempt(const Exception &failure);
    void stopWaiting();
    void noteSave(ReportKind kind, std::string_view endingLine);
    void closed();

    TComPort &m_port;
    const Clock &m_clock;
    ExceptionSink &m_failures;
    BatchReaders m_readers;
    ReportSave m_reports;
    ReceiveInterpreter m_interpreter;
    QByteArray m_received; // one read buffer for every batch, not one allocation per batch
    QTimer m_retry;        // runs only while waiting for a lost device
    bool m_reconnect = true;
    bool m_receiving = false; // a received-characters event ran since the status was taken
    std::optional<qint64> m_lastRxChar; // on m_steady, since the port opened
    Milliseconds m_steady;
    int m_attempts = 0;
    bool m_waitingAfterLoss = false; // the port had been open before this wait
    int m_lastWaitCode = 0;              // the error of the last attempt, or of what began the wait
    std::optional<int> m_waitFailure;    // shown once an attempt failed otherwise than the last
    bool m_checksumSavesNoticed = false; // since the port opened
    std::optional<LinkStatus> m_shownAtOnce; // for the state told next
    ConnectionState m_told;                  // the state told last, without shownAtOnce
};

} // namespace kx4
