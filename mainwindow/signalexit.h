#pragma once
// How the program ends on a termination signal (SIGTERM, SIGINT, SIGHUP: a logout, a service
// stop, Ctrl+C in the terminal it was started from): as the menu's Exit does, the port purged
// and closed and its lock removed, from whatever loop runs at the time. A dialog open then (the
// About message, the settings) ends with it, and the message loop returns 0.

#include "platform/processsignals.h"

#include <memory>

namespace kx4 {

class TForm1;

// Signals end the program this way while the result exists.
std::unique_ptr<TerminationSignals> ExitOnTerminationSignals(TForm1 &form);

} // namespace kx4
