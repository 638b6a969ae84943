#include "platform/logcategory.h"

namespace kx4 {

Q_LOGGING_CATEGORY(lcPlatform, "kx4.platform", QtInfoMsg)

} // namespace kx4
