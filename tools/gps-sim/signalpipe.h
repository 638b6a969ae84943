#pragma once
// SIGINT, SIGTERM and SIGHUP turned into a readable descriptor (the self-pipe), so the event
// loop ends cleanly instead of dying inside a write. SIGPIPE is ignored.

namespace gpssim {

class SignalPipe {
public:
    SignalPipe(); // throws SimError
    ~SignalPipe();
    SignalPipe(const SignalPipe &) = delete;
    SignalPipe &operator=(const SignalPipe &) = delete;

    int fd() const { return m_read; }
    // True when a signal has arrived since the last call.
    bool takeSignal();

private:
    int m_read = -1;
};

} // namespace gpssim
