#pragma once
// The line a port's settings make, as link health measures it: its baud, its bits a byte, and
// whether the device is a pseudo-terminal (whose pacing is its writer's, not a line's).

#include "glance/linkhealth.h"
#include "serial/comsettings.h"

namespace kx4 {

glance::LineFraming LineFramingOf(const TComPortSettings &settings);

} // namespace kx4
