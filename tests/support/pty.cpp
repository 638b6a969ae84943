/*
 * Opens a pseudo-terminal pair and keeps its master, non-blocking. The slave is put in raw mode
 * through a short-lived descriptor, then held open by a second descriptor for the Pty's life.
 * Write and ReadAvailable work on the master alone and do nothing once CloseMaster has set it to
 * -1; the destructor also calls CloseMaster before closing the held slave.
 */
#include "pty.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Must run while errno still holds the failed call's code, which is why callers save and restore
// errno around close.
[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void makeSlaveRaw(const char *path)
{
    const int slave = ::open(path, O_RDWR | O_NOCTTY);
    if (slave < 0)
        fail("open pty slave");
    termios tio{};
    // The comma runs cfmakeraw, which returns nothing, then tcsetattr, and both run only once
    // tcgetattr has succeeded.
    const bool ok = ::tcgetattr(slave, &tio) == 0
        && (::cfmakeraw(&tio), ::tcsetattr(slave, TCSANOW, &tio) == 0);
    const int savedErrno = errno;
    ::close(slave);
    errno = savedErrno;
    if (!ok)
        fail("raw mode on pty slave");
}

} // namespace

Pty::Pty()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        fail("posix_openpt");
    char name[128];
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, name, sizeof name) != 0) {
        const int savedErrno = errno;
        ::close(m_master);
        errno = savedErrno;
        fail("pty slave");
    }
    m_slavePath = QString::fromLocal8Bit(name);
    try {
        makeSlaveRaw(name);
    } catch (...) {
        ::close(m_master);
        throw;
    }
    m_slaveHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); // not in children
}

Pty::~Pty()
{
    CloseMaster();
    if (m_slaveHold >= 0)
        ::close(m_slaveHold);
}

bool Pty::Write(const QByteArray &bytes)
{
    // Nobody reading on the slave side for this long: give up rather than hang.
    constexpr auto kPatience = std::chrono::seconds(5);
    qsizetype done = 0;
    auto progressed = std::chrono::steady_clock::now();
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            progressed = std::chrono::steady_clock::now();
        } else if (n < 0 && errno == EAGAIN) {
            const auto waited = std::chrono::steady_clock::now() - progressed;
            // Patience counts from the last write that moved bytes, not from the start, so a
            // reader that takes a byte every few seconds never runs it out.
            if (waited >= kPatience)
                return false;
            // With no slave open the master reports a hang-up at once instead of waiting for
            // room: the reader may still open it (or it has ended), so wait a little and retry.
            pollfd writable{m_master, POLLOUT, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kPatience - waited);
            // The poll timeout is the patience left plus 1 ms, so a remainder truncated to 0 ms
            // still waits instead of returning at once.
            if (::poll(&writable, 1, int(left.count()) + 1) > 0 && !(writable.revents & POLLOUT))
                ::usleep(10000);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return m_master >= 0;
}

QByteArray Pty::ReadAvailable()
{
    QByteArray received;
    char chunk[4096];
    ssize_t n;
    // The master is non-blocking, so the loop stops at the first read that returns 0 or fails,
    // including EAGAIN on an empty queue.
    while (m_master >= 0 && (n = ::read(m_master, chunk, sizeof chunk)) > 0)
        received.append(chunk, n);
    return received;
}

void Pty::CloseMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}
