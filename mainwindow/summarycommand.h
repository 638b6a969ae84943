#pragma once
// kx4-receiver --summary FILE [--json] [--baud N]: the figures of a recorded file on standard
// output, as text or as one JSON object, with no window and no port. While a long file is read
// and standard error is a terminal, a progress line there says how far it is.

#include "mainwindow/commandline.h"

namespace kx4 {

// Runs the summary the command line asks for; the exit code: 0, or 1 with one line on standard
// error when the file cannot be read or the figures cannot be written.
int RunSummary(const CommandLine &commandLine);

} // namespace kx4
