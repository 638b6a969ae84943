/*
 * Opens the device read-write, non-blocking and without making it the controlling terminal, and
 * switches it to raw mode unless told to keep its settings. Reading polls in 100 ms slices until a
 * predicate holds, the deadline passes or the device hangs up. readToEnd is readUntil with a
 * predicate that never holds. The descriptor is closed at most once, by close or by the
 * destructor, which then marks it -1.
 */
#include "devicereader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kx4::test {

DeviceReader::DeviceReader(const std::string &path, Mode mode)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    // Raw mode is set only when the open succeeded and the current settings could be read.
    if (m_fd >= 0 && mode == Mode::SetRaw && ::tcgetattr(m_fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(m_fd, TCSANOW, &t);
    }
}

DeviceReader::~DeviceReader()
{
    close();
}

void DeviceReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int DeviceReader::unread() const
{
    int queued = -1;
    ::ioctl(m_fd, TIOCINQ, &queued);
    return queued;
}

std::string DeviceReader::readToEnd(std::chrono::milliseconds timeout)
{
    return readUntil([](const std::string &) { return false; }, timeout);
}

std::string DeviceReader::readUntil(const std::function<bool(const std::string &)> &done,
                                    std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string got;
    char buffer[4096];
    while (!done(got) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EAGAIN)
            break; // hung up: the simulator has closed the device
    }
    return got;
}

} // namespace kx4::test
