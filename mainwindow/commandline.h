#pragma once
// The command line: kx4-receiver [--connect] [--no-reconnect] [--commands runs|lines|off]
// [--record FILE [--record-format raw|stamped]] [--arrival-times] [--glance] [PORT], with --help
// and --version; or kx4-receiver --summary FILE [--json] [--baud N], which judges a recorded file
// without a window.
// With no arguments the program starts as it always did: port closed, start settings.

#include "receiver/commandmode.h"
#include "recording/recordformat.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kx4 {

struct CommandLine {
    std::optional<QString> port; // replaces the start port
    bool connect = false;        // choose Connect once the window is up
    bool reconnect = true;       // automatic reconnection after a lost device, at start
    CommandMode commands = CommandMode::Runs;
    std::optional<QString> record; // record what the port delivers into this file from the start
    RecordFormat recordFormat = RecordFormat::Raw;
    bool arrivalTimes = false; // View -> Show Arrival Times checked at start
    bool glance = false;            // View -> NMEA at a Glance checked at start
    std::optional<QString> summary; // print the figures of this recorded file instead of a window
    bool json = false;              // the summary as JSON
    std::optional<std::int64_t> baud; // the line speed the summary's file was recorded at
};

// Parses the arguments; prints help or version and exits for --help and --version, prints
// the error and exits with code 2 for arguments it does not know or that do not go together.
CommandLine ParseCommandLine(const QStringList &arguments);

// The process's arguments as the system gave them, a PORT that is not UTF-8 undamaged
// (platform/filenames.h): Qt's own list has the bytes of such a name replaced.
QStringList ArgumentsOf(int argc, const char *const argv[]);

} // namespace kx4
