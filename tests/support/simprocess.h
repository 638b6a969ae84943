#pragma once
// The simulated device, gps-sim, run as a child process: the pseudo-terminal it offers, its
// notes on standard error, its end.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <string>

namespace kx4::test {

// The built simulator.
QString SimulatorBinary();

struct SimOptions {
    // A link to the simulator, for the name it was started by; empty: the built one.
    QString program{};
    // Kept: standard error is read by StandardError() and WaitForNote(), and fills up when
    // nobody reads it. Forwarded: it goes to the test's own, for a simulator that runs long.
    enum class Errors { Kept, Forwarded } errors = Errors::Kept;
    // A link of its own to the device (gps-sim --link), which goes when the simulator ends.
    // Hand a receiver that outlives the device the link: retrying a vanished /dev/pts/N, it
    // would open the next pseudo-terminal of that number, another test's.
    bool linked = false;
};

// Starts the simulator with `args`; stdin is not a terminal, so its keyboard stays off.
class SimProcess final {
public:
    explicit SimProcess(const QStringList &args, const SimOptions &options = {});
    ~SimProcess(); // ends it as Stop() does if it still runs
    Q_DISABLE_COPY_MOVE(SimProcess)

    // The device it offers, the first line of its standard output (within 10 s); empty when it
    // ended without one.
    QString DevicePath();
    // The link when linked (there once DevicePath() is not empty), else empty.
    QString Link() const { return m_link; }
    // False once it has ended, as far as the event loop has let QProcess see: wait for it with
    // QTRY where the test's own event loop must go on meanwhile.
    bool Running() const { return m_process.state() != QProcess::NotRunning; }
    void Terminate();
    // Ends it as an operator would (its device and link go with it); false when it had to be
    // killed.
    bool Stop();
    // Exit code, or -1 when it did not end within the timeout or crashed.
    int WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    std::string StandardOutput() { return m_process.readAllStandardOutput().toStdString(); }
    std::string StandardError() { return m_process.readAllStandardError().toStdString(); }
    // Collects standard error until it holds `text` or the timeout passes; what was collected.
    std::string WaitForNote(const std::string &text, std::chrono::milliseconds timeout);

private:
    QTemporaryDir m_linkFolder; // removed after the process ends, and the link with it
    QProcess m_process;
    QString m_link;
    QString m_device;
};

} // namespace kx4::test
