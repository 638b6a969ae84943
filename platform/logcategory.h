#pragma once

// The platform room's log categories. "kx4.platform": the last words of a process that ends
// and of an event loop that stops, and why termination signals keep their default action.
// "kx4.platform.opener", debug: each report handed on to be opened, with the time on the
// throttle's own clock.

#include <QLoggingCategory>

namespace kx4 {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcOpener)

} // namespace kx4
