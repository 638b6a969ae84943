#pragma once
// Single keys from a terminal on standard input: non-canonical, no echo; signal keys (Ctrl-C)
// still work. The terminal's settings are restored on destruction.

#include <memory>
#include <optional>
#include <termios.h>

namespace gpssim {

class Keyboard {
public:
    // None unless standard input is a terminal and this process is in its foreground:
    // changing a terminal from the background would stop the process (SIGTTOU).
    static std::unique_ptr<Keyboard> takeIfInteractive();
    ~Keyboard();
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    int fd() const { return 0; }
    // The next key typed, once poll() has reported input. `open` turns false once the terminal
    // can no longer be read (it hung up, or the process went to the background).
    std::optional<char> readKey(bool &open);

private:
    explicit Keyboard(const termios &saved) : m_saved(saved) {}
    termios m_saved;
};

} // namespace gpssim
