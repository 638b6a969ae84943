#pragma once

// The port's log category, "kx4.serial": a failure nothing else could take; at debug level
// every open that failed, retries of a missing device included (they log no entry).

#include <QLoggingCategory>

namespace kx4 {

Q_DECLARE_LOGGING_CATEGORY(lcSerial)

} // namespace kx4
