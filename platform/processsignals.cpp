/*
 * Implements the self-pipe. The constructor makes a non-blocking pipe, watches its read end with a
 * QSocketNotifier and points the three signals at a handler that writes the signal's number into
 * the pipe. deliver reads the numbers back in the event loop. The pipe ends are globals the signal
 * handler can reach, so only one instance may exist.
 */
#include "platform/processsignals.h"

#include "platform/logcategory.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kx4 {

namespace {

constexpr std::array kTerminationSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; the write end is all the signal handler touches.
int g_readEnd = -1;
volatile sig_atomic_t g_writeEnd = -1;
std::array<struct sigaction, kTerminationSignals.size()> g_earlier{};

extern "C" void onTerminationSignal(int signal)
{
    // write may change errno under code the signal interrupted, so errno is saved and put back.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal the loop has yet to see: losing this one is harmless.
    [[maybe_unused]] const ssize_t ignored = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

TerminationSignals::TerminationSignals(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler))
{
    Q_ASSERT(g_readEnd < 0);
    int ends[2];
    // O_NONBLOCK keeps the handler from blocking on a full pipe and stops deliver's loop once the
    // pipe is empty; O_CLOEXEC keeps the ends out of started programs.
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        qCWarning(kx4::lcPlatform, "Termination signals keep their default action: no pipe (%s)", std::strerror(errno));
        return;
    }
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = std::make_unique<QSocketNotifier>(g_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::deliver);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
        // A signal ignored from the start stays ignored: nohup asked for that.
        ::sigaction(kTerminationSignals[i], nullptr, &g_earlier[i]);
        if (g_earlier[i].sa_handler != SIG_IGN)
            ::sigaction(kTerminationSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Dispositions go back before the pipe closes, so no handler writes to a closed end.
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i)
        ::sigaction(kTerminationSignals[i], &g_earlier[i], nullptr);
    m_notifier.reset();
    ::close(g_writeEnd);
    ::close(g_readEnd);
    g_writeEnd = -1;
    g_readEnd = -1;
}

void TerminationSignals::deliver()
{
    unsigned char numbers[16];
    ssize_t count = 0;
    // Reads until the pipe is empty, so several signals behind one wakeup are each handled.
    while ((count = ::read(g_readEnd, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            if (m_handler)
                m_handler(numbers[i]);
    }
}

} // namespace kx4
