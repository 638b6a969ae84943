#pragma once
// A ConnectionControl without a window: an in-memory view, a recording opener, a fixed clock, a
// temporary report folder, a port whose driver can be told to refuse a step, and a record of
// what the window would be told and what it would log.

#include "formfixture.h"

#include "mainwindow/connectioncontrol.h"
#include "receiver/memorylines.h"
#include "serial/systemerror.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A real port on a real device, whose driver refuses the step a test names.
struct StandInPort final : kx4::TComPort {
    bool failModemRead = false; // the port opens, then the modem-status read at its end fails
    bool refusePurge = false;

    void Open() override
    {
        if (Connected())
            return;
        kx4::TComPort::Open();
        if (failModemRead)
            throw kx4::EComPort("GetCommModemStatus function failed", kx4::SystemError::kIo);
    }
    void ClearBuffer(bool input, bool output) override
    {
        if (refusePurge && Connected())
            throw kx4::EComPort("PurgeComm function failed", kx4::SystemError::kIo);
        kx4::TComPort::ClearBuffer(input, output);
    }
};

inline const QString kLostEntry = QStringLiteral("EComPort: Connection to the port was lost (win error code: 5)");
inline const QString kRestoredEntry = QStringLiteral("TComPort: Connection to the port was restored");

inline QString logEntry(const kx4::Exception &e)
{
    return QString::fromLatin1(e.ClassName()) + QStringLiteral(": ") + QString::fromStdString(e.Message());
}

// What the control logs, as the window's exception log would get it.
class LoggedList final : public kx4::ExceptionSink {
public:
    explicit LoggedList(QStringList &log) : m_log(log) {}
    void Log(const kx4::Exception &failure) override { m_log << logEntry(failure); }
    void Note(std::string_view source, std::string_view message) override
    {
        m_log << QString::fromUtf8(source.data(), qsizetype(source.size())) + QStringLiteral(": ")
                     + QString::fromUtf8(message.data(), qsizetype(message.size()));
    }

private:
    QStringList &m_log;
};

inline QString statusName(kx4::LinkStatus status)
{
    switch (status) {
    case kx4::LinkStatus::Receiving: return QStringLiteral("Receiving");
    case kx4::LinkStatus::Connected: return QStringLiteral("Connected");
    case kx4::LinkStatus::NotConnected: break;
    }
    return QStringLiteral("NotConnected");
}

// "open Connected", "closed NotConnected", "closed" (status left to the tick), then ", waiting"
// while waiting and ": 2" once an attempt failed otherwise; the port is left to the states.
inline QString stateName(const kx4::ConnectionState &state)
{
    return QString(state.open ? "open" : "closed")
           + (state.shownAtOnce ? " " + statusName(*state.shownAtOnce) : QString())
           + (state.waiting ? QStringLiteral(", waiting") : QString())
           + (state.waitFailure ? QStringLiteral(": %1").arg(*state.waitFailure) : QString());
}

class ControlFixture {
public:
    explicit ControlFixture(QString reportDirectory = {})
        : control(port, lines, opener, clock, reportDirectory.isEmpty() ? dir.path() : reportDirectory,
                  logged)
    {
        control.OnStateChanged = [this](const kx4::ConnectionState &state) {
            states.push_back(state);
            changes << stateName(state);
        };
        // Attempts a fiftieth as often as the program's, so waits for them are short.
        control.SetReconnectInterval(20);
        control.SetStatusClock([this] { return steadyMs; });
    }

    void usePort(const QString &path)
    {
        kx4::TComPortSettings settings = port.Settings();
        settings.Port = path;
        port.SetSettings(settings);
    }

    // Runs an operator's command as the window's handler does: what it throws is logged.
    void run(const std::function<void()> &command)
    {
        try {
            command();
        } catch (const kx4::Exception &e) {
            log << logEntry(e);
        }
    }

    QStringList viewLines() const
    {
        QStringList result;
        for (const std::string &line : lines.Lines())
            result << QString::fromLatin1(line.data(), qsizetype(line.size()));
        return result;
    }

    QTemporaryDir dir;
    RecordingOpener opener;
    kx4::FixedClock clock{fixtureTime()};
    kx4::MemoryLines lines;
    StandInPort port;
    QStringList log;     // "EComPort: message", as the window would log it
    std::vector<kx4::ConnectionState> states; // every state told, in order
    QStringList changes;                 // their names (stateName)
    LoggedList logged{log};
    kx4::ConnectionControl control;
    qint64 steadyMs = 0; // the status decision's clock
};
