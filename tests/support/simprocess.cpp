/*
 * Runs the simulator as a child QProcess. It reads the device path from the simulator's first line
 * of standard output and collects its standard error as notes. It ends the simulator with
 * terminate, then kill. The constructor sets the error channel and the optional link before
 * starting. Because m_linkFolder is declared first, it is destroyed last, so the link folder is
 * removed only after the process has been stopped.
 */
#include "tests/support/simprocess.h"

#include <QDeadlineTimer>

namespace kx4::test {

QString SimulatorBinary()
{
    return QStringLiteral(KX4_GPS_SIM_BIN);
}

SimProcess::SimProcess(const QStringList &args, const SimOptions &options)
{
    // The channel mode takes effect only if it is set before start().
    if (options.errors == SimOptions::Errors::Forwarded)
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList all = args;
    if (options.linked) {
        // The link lives inside the temporary folder, so removing that folder removes the link
        // too.
        m_link = m_linkFolder.filePath(QStringLiteral("gps"));
        all << QStringLiteral("--link") << m_link;
    }
    // The process is opened read-only, so nothing is ever written to the simulator's standard
    // input.
    m_process.start(options.program.isEmpty() ? SimulatorBinary() : options.program, all, QIODevice::ReadOnly);
}

SimProcess::~SimProcess()
{
    Stop();
}

QString SimProcess::DevicePath()
{
    const QDeadlineTimer deadline(10000);
    // The empty loop waits until a whole line is readable, the 10 s deadline passes, or
    // waitForReadyRead fails because the process ended. The path is cached in m_device, so later
    // calls do not read standard output again.
    while (m_device.isEmpty() && !m_process.canReadLine() && !deadline.hasExpired()
           && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    if (m_device.isEmpty())
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return m_device;
}

std::string SimProcess::WaitForNote(const std::string &text, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    std::string notes = StandardError();
    // Polling in 100 ms steps lets the deadline be checked even when no output arrives. Each read
    // drains standard error, so notes read here exist only in the returned string.
    while (notes.find(text) == std::string::npos && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        notes += StandardError();
    }
    return notes;
}

void SimProcess::Terminate()
{
    m_process.terminate();
}

bool SimProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.terminate();
    if (m_process.waitForFinished(10000))
        return true;
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}

int SimProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    // waitForFinished also returns false when the process had already ended, so the state check
    // keeps that case from being reported as a timeout.
    if (!m_process.waitForFinished(int(timeout.count())) && m_process.state() != QProcess::NotRunning)
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

} // namespace kx4::test
