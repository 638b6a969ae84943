#pragma once

// The platform room's log category, "kx4.platform": the last words of a process that ends
// and of an event loop that stops, and why termination signals keep their default action.

#include <QLoggingCategory>

namespace kx4 {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace kx4
