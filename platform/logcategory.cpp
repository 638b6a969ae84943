/*
 * Defines both categories with info as the default level, so debug messages stay off unless
 * logging rules enable them.
 */
#include "platform/logcategory.h"

namespace kx4 {

Q_LOGGING_CATEGORY(lcPlatform, "kx4.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOpener, "kx4.platform.opener", QtInfoMsg)

} // namespace kx4
