#include "commands.h"

namespace gpssim {

std::string_view commandBytes(Command command)
{
    switch (command) {
    case Command::Clear: return "~~~\r\n";
    case Command::SaveCsv: return "***\r\n";
    case Command::SaveText: return "^^^";
    }
    return {};
}

std::string_view commandName(Command command)
{
    switch (command) {
    case Command::Clear: return "clear";
    case Command::SaveCsv: return "CSV save";
    case Command::SaveText: return "text save";
    }
    return {};
}

std::optional<Command> commandForKey(char key)
{
    switch (key) {
    case 'c': return Command::Clear;
    case 's': return Command::SaveCsv;
    case 't': return Command::SaveText;
    default: return std::nullopt;
    }
}

void CommandTimers::setInterval(Command command, std::optional<Clock::duration> every)
{
    m_timers[static_cast<std::size_t>(command)].every = every;
}

void CommandTimers::start(Clock::time_point now)
{
    for (Timer &t : m_timers)
        if (t.every)
            t.next = now + *t.every;
}

void CommandTimers::collectDue(Clock::time_point now, std::deque<Command> &queue)
{
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        Timer &t = m_timers[i];
        if (!t.every || now < t.next)
            continue;
        queue.push_back(static_cast<Command>(i));
        while (t.next <= now)
            t.next += *t.every;
    }
}

std::optional<Clock::time_point> CommandTimers::nextDue() const
{
    std::optional<Clock::time_point> earliest;
    for (const Timer &t : m_timers)
        if (t.every && (!earliest || t.next < *earliest))
            earliest = t.next;
    return earliest;
}

} // namespace gpssim
