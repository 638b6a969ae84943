#pragma once

// The window's log category, "kx4.window": the notices of the status field, also written to
// standard error.

#include <QLoggingCategory>

namespace kx4 {

Q_DECLARE_LOGGING_CATEGORY(lcWindow)

} // namespace kx4
