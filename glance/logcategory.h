#pragma once

// The panel's log category, "kx4.glance": an observer that falls behind and a summary that
// leaves batches out.

#include <QLoggingCategory>

namespace kx4::glance {

Q_DECLARE_LOGGING_CATEGORY(lcGlance)

} // namespace kx4::glance
