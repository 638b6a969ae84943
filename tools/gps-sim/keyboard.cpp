#include "keyboard.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace gpssim {

std::unique_ptr<Keyboard> Keyboard::takeIfInteractive()
{
    termios saved{};
    if (!::isatty(STDIN_FILENO) || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp() || ::tcgetattr(STDIN_FILENO, &saved) != 0)
        return nullptr;
    termios keys = saved;
    keys.c_lflag &= ~tcflag_t(ICANON | ECHO);
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0)
        return nullptr;
    // A read from the background then fails with EIO instead of stopping the process.
    std::signal(SIGTTIN, SIG_IGN);
    return std::unique_ptr<Keyboard>(new Keyboard(saved));
}

Keyboard::~Keyboard()
{
    ::tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
}

std::optional<char> Keyboard::readKey(bool &open)
{
    char key = 0;
    const ssize_t n = ::read(STDIN_FILENO, &key, 1);
    // Called when poll() reported input: no byte then means the terminal is gone.
    open = n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
    return n == 1 ? std::optional<char>(key) : std::nullopt;
}

} // namespace gpssim
