#include "mainwindow/connectioncontrol.h"

#include "platform/exceptions.h"
#include "platform/exceptionsink.h"
#include "platform/clock.h"
#include "platform/guard.h"
#include "platform/monotonic.h"
#include "receiver/nmeasaves.h"
#include "glance/observer.h"
#include "mainwindow/lineframing.h"
#include "recording/recorder.h"
#include "serial/comport.h"

#include <QElapsedTimer>

#include <utility>

namespace kx4 {

namespace {

int errorCodeOf(const Exception &failure)
{
    const auto *port = dynamic_cast<const EComPort *>(&failure);
    return port ? port->ErrorCode() : 0;
}

QElapsedTimer steadyStart()
{
    QElapsedTimer started;
    started.start();
    return started;
}

} // namespace

ConnectionControl::ConnectionControl(TComPort &port, TextLines &lines, ShellOpener &opener,
                                     const Clock &clock, QString reportDirectory,
                                     ExceptionSink &failures, BatchReaders readers)
    : m_port(port),
      m_clock(clock),
      m_failures(failures),
      m_readers(readers),
      m_reports(lines, opener, clock, std::move(reportDirectory)),
      m_interpreter(lines, m_reports, failures)
{
    m_port.OnRxChar = [this](QObject *sender, int count) { ComPort1RxChar(sender, count); };
    m_port.OnConnectionLost = [this](QObject *sender, int code) { ComPort1ConnectionLost(sender, code); };
    m_interpreter.SetSaveObserver([this](ReportKind kind, std::string_view line) { noteSave(kind, line); });
    m_retry.setInterval(kReconnectIntervalMs);
    m_steady = [started = steadyStart()] { return started.elapsed(); };
    QObject::connect(&m_retry, &QTimer::timeout, &m_retry, [this] { attemptReconnect(); });
}

void ConnectionControl::Toggle()
{
    changing([this] { toggle(); });
}

void ConnectionControl::toggle()
{
    stopWaiting();
    if (m_port.Connected()) {
        closePort();
        showClosed();
        return;
    }
    open();
}

void ConnectionControl::ConnectAtStart()
{
    changing([this] {
        try {
            toggle();
        } catch (const Exception &e) {
            if (m_reconnect)
                startWaiting(false, errorCodeOf(e));
            throw;
        }
    });
}

void ConnectionControl::PrepareForSetup()
{
    changing([this] {
        stopWaiting();
        if (m_port.Connected()) {
            closePort();
            m_interpreter.DropPartialInput();
            closed();
        } else {
            m_interpreter.DropPartialInput();
        }
    });
}

void ConnectionControl::CloseForExit()
{
    changing([this] {
        stopWaiting();
        if (m_port.Connected()) {
            closePort();
            closed();
        }
    });
}

void ConnectionControl::ComPort1RxChar(QObject *, int Count)
{
    m_receiving = true;
    m_lastRxChar = m_steady();
    if (Count < 1)
        return;
    m_port.ReadStr(m_received, Count);
    // What was read, not what was announced: a short read must not replay stale bytes.
    const Batch batch{std::string_view(m_received.constData(), std::size_t(m_received.size())),
                      m_clock.NowMSecs(), MonotonicMs()};
    if (m_readers.recorder)
        m_readers.recorder->Feed(batch);
    m_interpreter.Interpret(batch);
    if (m_readers.observer)
        m_readers.observer->Feed(batch);
}

// The device went away and the port is closed already: logged once, and the closed state is
// shown until the device is back, by the operator's Connect or by reconnection.
void ConnectionControl::ComPort1ConnectionLost(QObject *, int ErrorCode)
{
    changing([this, ErrorCode] {
        m_failures.Log(EComPort("Connection to the port was lost", ErrorCode));
        showClosed();
        if (m_reconnect)
            startWaiting(true, ErrorCode);
    });
}

// A standard receiver in the runs mode saves a report every third sentence: the operator is
// told once a connection where that comes from, so the remedy is one menu away.
void ConnectionControl::noteSave(ReportKind kind, std::string_view endingLine)
{
    if (kind != ReportKind::Csv || m_interpreter.Mode() != CommandMode::Runs || m_checksumSavesNoticed
        || !EndsLikeAChecksummedSentence(endingLine))
        return;
    m_checksumSavesNoticed = true;
    if (OnNotice)
        OnNotice(Notice::ChecksumSaves);
}

void ConnectionControl::startWaiting(bool afterLoss, int code)
{
    m_attempts = 0;
    m_waitingAfterLoss = afterLoss;
    m_lastWaitCode = code;
    m_waitFailure.reset();
    m_retry.start();
}

void ConnectionControl::stopWaiting()
{
    if (!m_retry.isActive())
        return;
    m_retry.stop();
    m_waitFailure.reset();
}

void ConnectionControl::SetReconnect(bool on)
{
    changing([this, on] {
        m_reconnect = on;
        if (!on)
            stopWaiting();
    });
}

// A device that is not back yet is the expected answer while waiting, so it is not logged.
void ConnectionControl::attemptReconnect()
{
    changing([this] {
        ++m_attempts;
        try {
            open(m_waitingAfterLoss);
        } catch (const Exception &e) {
            noteFailedAttempt(e);
            return;
        }
        stopWaiting();
        if (m_waitingAfterLoss)
            m_failures.Note("TComPort", "Connection to the port was restored");
    });
}

// A wait that fails as it began says nothing new; another answer (the device is back but
// refused, say) is what the operator needs to see.
void ConnectionControl::noteFailedAttempt(const Exception &failure)
{
    const int code = errorCodeOf(failure);
    if (code == m_lastWaitCode)
        return;
    m_lastWaitCode = code;
    m_waitFailure = code;
}

LinkStatus ConnectionControl::TakeStatus()
{
    if (std::exchange(m_receiving, false))
        return LinkStatus::Receiving;
    if (!m_port.Connected())
        return LinkStatus::NotConnected;
    const bool readLately = m_lastRxChar && m_steady() - *m_lastRxChar < kReceivingWindowMs;
    return readLately || m_port.BytesWaiting() ? LinkStatus::Receiving : LinkStatus::Connected;
}

void ConnectionControl::open(bool reconnecting)
{
    m_receiving = false;
    m_lastRxChar.reset();
    m_checksumSavesNoticed = false;
    m_interpreter.DropPartialInput();
    try {
        m_port.Open();
        m_port.ClearBuffer(true, true); // what arrived before the open settled is dropped
    } catch (const Exception &) {
        // An open port behind a "&Connect" caption would go on receiving unseen.
        m_port.Close();
        throw;
    }
    if (m_readers.observer) {
        if (reconnecting)
            m_readers.observer->Opened();
        else
            m_readers.observer->Start(LineFramingOf(m_port.Settings()));
    }
    m_shownAtOnce = LinkStatus::Connected;
}

// After a disconnect: no partial line or marker run survives, and the window says so at once.
void ConnectionControl::showClosed()
{
    m_interpreter.DropPartialInput();
    closed();
    m_shownAtOnce = LinkStatus::NotConnected;
    m_receiving = false;
    m_lastRxChar.reset();
}

void ConnectionControl::closePort()
{
    purgeBeforeClose();
    m_port.Close();
}

void ConnectionControl::purgeBeforeClose()
{
    RunGuarded([this] { m_port.ClearBuffer(true, true); },
               [this](const Exception &e) { m_failures.Log(e); });
}

void ConnectionControl::closed()
{
    if (m_readers.observer)
        m_readers.observer->Closed();
}

// A command's steps (stop waiting, open, close) are one change to the window: it is told the
// state they leave once, at the end, whether the command succeeded or throws.
void ConnectionControl::changing(const std::function<void()> &change)
{
    try {
        change();
    } catch (...) {
        tellState();
        throw;
    }
    tellState();
}

void ConnectionControl::tellState()
{
    ConnectionState state;
    state.open = m_port.Connected();
    state.waiting = Reconnecting();
    state.waitFailure = m_waitFailure;
    if (state.open || state.waiting)
        state.port = m_port.Settings();
    const std::optional<LinkStatus> shownAtOnce = std::exchange(m_shownAtOnce, std::nullopt);
    if (state == m_told && !shownAtOnce)
        return;
    m_told = state;
    state.shownAtOnce = shownAtOnce;
    if (OnStateChanged)
        OnStateChanged(state);
}

} // namespace kx4
