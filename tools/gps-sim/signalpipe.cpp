#include "signalpipe.h"

#include "simerror.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace gpssim {

namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};
int g_writeEnd = -1;

extern "C" void onStopSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe()
{
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw systemError("cannot make the signal pipe");
    m_read = fds[0];
    g_writeEnd = fds[1];
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

SignalPipe::~SignalPipe()
{
    for (int signal : kStopSignals)
        std::signal(signal, SIG_DFL);
    ::close(g_writeEnd);
    ::close(m_read);
    g_writeEnd = -1;
}

bool SignalPipe::takeSignal()
{
    char bytes[16];
    bool any = false;
    while (::read(m_read, bytes, sizeof bytes) > 0)
        any = true;
    return any;
}

} // namespace gpssim
