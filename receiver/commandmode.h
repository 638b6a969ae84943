#pragma once
// How the receive interpreter treats the marker bytes '~' '*' '^':
//   runs   a run of three markers is a command wherever it stands, even across lines (the
//          program's own device); markers never reach the view
//   lines  a command is a line of its own: "~~~" or "***" alone on a line (one CR may follow),
//          "^^^" at the start of a line; every other marker is an ordinary byte, so standard
//          NMEA sentences keep their "*hh" checksums and save nothing
//   off    no commands: every marker is an ordinary byte
// The names are those of the command line.

#include <optional>
#include <string_view>

namespace kx4 {

enum class CommandMode { Runs, Lines, Off };

inline constexpr CommandMode kCommandModes[] = {CommandMode::Runs, CommandMode::Lines,
                                                CommandMode::Off};

constexpr std::string_view CommandModeName(CommandMode mode)
{
    switch (mode) {
    case CommandMode::Lines: return "lines";
    case CommandMode::Off: return "off";
    case CommandMode::Runs: break;
    }
    return "runs";
}

// The mode of that name, or nothing for a name that is none of "runs", "lines", "off".
constexpr std::optional<CommandMode> ParseCommandMode(std::string_view name)
{
    for (CommandMode mode : kCommandModes)
        if (CommandModeName(mode) == name)
            return mode;
    return std::nullopt;
}

} // namespace kx4
