#pragma once
// Process signals for a program that runs an event loop.
//
// A signal handler can do almost nothing safely, and a program killed by one leaves its port
// open and the port's lock file behind. So a termination signal only writes its number into a
// pipe (the self-pipe); a QSocketNotifier on the pipe's read end calls the program's handler
// from the event loop, where it ends the program as the menu's Exit does.
//
// Functions
//   IgnoreFileSizeSignal()  a write past the file-size limit (RLIMIT_FSIZE) then fails with EFBIG,
//                           a refused write like a full disk, instead of killing the process.
//   TerminationSignals      while one exists, SIGTERM, SIGINT and SIGHUP call its handler from
//                           the event loop with the signal's number, once per signal delivered
//                           (one that was ignored when it was made, as under nohup, stays so);
//                           when it is destroyed they get their earlier dispositions back. At most
//                           one exists at a time. If no pipe can be had the signals keep their
//                           default disposition (the program still runs) and a warning is logged.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kx4 {

void IgnoreFileSizeSignal();

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int signal)>;

    explicit TerminationSignals(Handler handler, QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    void deliver();

    Handler m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace kx4
