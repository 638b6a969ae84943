/*
 * Defines the panel's log category under the name "kx4.glance".
 */
#include "glance/logcategory.h"

namespace kx4::glance {

Q_LOGGING_CATEGORY(lcGlance, "kx4.glance")

} // namespace kx4::glance
