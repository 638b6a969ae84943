#pragma once
// The receiver's in-band commands and when they are due. A command is sent only at a line
// boundary. Clear and CSV save act at the line feed after their three markers; the text save
// acts on the third '^' itself, so it goes without a line end (one would add an empty line
// after the receiver's confirmation).

#include "pacing.h"

#include <array>
#include <deque>
#include <optional>
#include <string_view>

namespace gpssim {

enum class Command { Clear, SaveCsv, SaveText };

std::string_view commandBytes(Command command);
std::string_view commandName(Command command);
// 'c', 's', 't' on the keyboard.
std::optional<Command> commandForKey(char key);

// Periodic commands, restarted with every reader session.
class CommandTimers {
public:
    void setInterval(Command command, std::optional<Clock::duration> every);
    void start(Clock::time_point now);
    // Moves every command due at `now` to the back of `queue`.
    void collectDue(Clock::time_point now, std::deque<Command> &queue);
    std::optional<Clock::time_point> nextDue() const;

private:
    struct Timer {
        std::optional<Clock::duration> every;
        Clock::time_point next{};
    };
    std::array<Timer, 3> m_timers{};
};

} // namespace gpssim
