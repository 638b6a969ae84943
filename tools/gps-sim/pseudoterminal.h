#pragma once
// The device end of a pseudo-terminal pair.
//
// Detecting the reader (Linux): while no file descriptor of the slave side is open, poll() on
// the master reports POLLHUP; the first open of the slave clears it and the last close sets it
// again. A master whose slave has never been opened does not report POLLHUP, so the
// constructor opens the slave once (to put it in raw mode) and closes it. For the same reason
// this process never keeps a slave descriptor open: it would hide every reader.
//
// The slave's termios live as long as the master is open, so the raw mode set here holds
// until the reader sets its own: the line discipline never turns LF into CR LF.
//
// Bytes written while no reader is there stay queued for the next one, and bytes the reader
// has not read yet are discarded when the master closes: before closing, wait until
// unreadByReader() is 0.

#include <chrono>
#include <optional>
#include <string>

namespace gpssim {

class PseudoTerminal {
public:
    PseudoTerminal(); // throws SimError
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    int masterFd() const { return m_master; }
    const std::string &slavePath() const { return m_slavePath; }

    bool readerPresent() const;
    // Bytes queued for the reader that it has not read. Opens the slave for a moment; none
    // when that is refused (a reader that holds the device exclusively, as non-root).
    std::optional<int> unreadByReader() const;
    // Reads and drops what the reader wrote; the device takes no input.
    void discardInput();

private:
    int m_master = -1;
    std::string m_slavePath;
};

} // namespace gpssim
