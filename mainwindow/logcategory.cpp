/*
 * Defines the window's log category, with its debug messages off by default.
 */
#include "mainwindow/logcategory.h"

namespace kx4 {

Q_LOGGING_CATEGORY(lcWindow, "kx4.window", QtInfoMsg)

} // namespace kx4
