/*
 * Defines the serial log category, with debug messages off by default.
 */
#include "serial/logcategory.h"

namespace kx4 {

Q_LOGGING_CATEGORY(lcSerial, "kx4.serial", QtInfoMsg)

} // namespace kx4
