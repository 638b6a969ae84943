#pragma once
// The event loop: wait for a reader, let it settle, stream lines and commands at the paced
// rate until the reader goes, the source ends or a stop is asked for; then drain.
//
// One poll() serves the signal pipe, the keyboard and the master. While no reader is there
// the master reports POLLHUP without pause, so it is then checked on a short timer instead.

#include "commands.h"
#include "keyboard.h"
#include "pacing.h"
#include "pseudoterminal.h"
#include "signalpipe.h"
#include "source.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace gpssim {

struct SimulatorSettings {
    std::optional<std::uint32_t> baud; // none: as fast as the reader takes it
    std::chrono::milliseconds settle{200};
    CommandTimers timers;
};

struct SentCounts {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t commands = 0;
};

class Simulator {
public:
    Simulator(PseudoTerminal &pty, Source &source, SignalPipe &signals, Keyboard *keyboard,
              SimulatorSettings settings);
    // Returns when the source has ended or a stop was asked for, after draining.
    void run();
    const SentCounts &counts() const { return m_counts; }

private:
    enum class Outcome { ReaderGone, Stopped, Finished };
    enum class Watch { Nothing, Hangup, Writable };
    struct Wake {
        bool stop = false;
        bool hangup = false;
    };
    struct Refill {
        bool finished = false;
        std::optional<Clock::time_point> until;
    };

    bool waitForReader();
    bool settle();
    Outcome stream();
    Refill refill(Clock::time_point now);
    void load(std::string_view bytes, Clock::time_point now);
    bool writeSome(std::size_t allowance);
    void drain();
    Wake wait(std::optional<Clock::time_point> deadline, Watch watch);
    bool handleKeys();
    bool outboxEmpty() const { return m_outPos == m_out.size(); }

    PseudoTerminal &m_pty;
    Source &m_source;
    SignalPipe &m_signals;
    Keyboard *m_keyboard;
    SimulatorSettings m_settings;
    Pacer m_pacer;
    std::string m_out;
    std::size_t m_outPos = 0;
    std::deque<Command> m_queue;
    bool m_streaming = false;
    bool m_idle = false;
    bool m_stop = false;
    std::uint64_t m_sessionBytes = 0;
    SentCounts m_counts;
};

} // namespace gpssim
