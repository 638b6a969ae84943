#include "pseudoterminal.h"

#include "simerror.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace gpssim {

namespace {

void makeRaw(const std::string &slavePath)
{
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        throw systemError("cannot open " + slavePath);
    termios t{};
    if (::tcgetattr(slave, &t) != 0 || (::cfmakeraw(&t), ::tcsetattr(slave, TCSANOW, &t)) != 0) {
        const SimError failure = systemError("cannot set raw mode on " + slavePath);
        ::close(slave);
        throw failure;
    }
    ::close(slave);
}

} // namespace

PseudoTerminal::PseudoTerminal()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        throw systemError("cannot open a pseudo-terminal");
    char name[128];
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, name, sizeof name) != 0) {
        const SimError failure = systemError("cannot set up the pseudo-terminal");
        ::close(m_master);
        throw failure;
    }
    m_slavePath = name;
    try {
        makeRaw(m_slavePath);
    } catch (...) {
        ::close(m_master);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal()
{
    ::close(m_master);
}

bool PseudoTerminal::readerPresent() const
{
    pollfd p{m_master, 0, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

std::optional<int> PseudoTerminal::unreadByReader() const
{
    const int slave = ::open(m_slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return std::nullopt;
    // TIOCINQ counts only the line discipline's buffer; bytes still in the pty's flip buffer
    // are pushed there by a kernel worker, which can lag by tens of milliseconds on a busy
    // machine. poll() on a slave descriptor with nothing to read first waits for that worker.
    pollfd p{slave, POLLIN, 0};
    int queued = 0;
    const bool ok = ::poll(&p, 1, 0) >= 0 && ::ioctl(slave, TIOCINQ, &queued) == 0;
    ::close(slave);
    return ok ? std::optional<int>(queued) : std::nullopt;
}

void PseudoTerminal::discardInput()
{
    std::array<char, 4096> sink;
    while (::read(m_master, sink.data(), sink.size()) > 0) {
    }
}

} // namespace gpssim
