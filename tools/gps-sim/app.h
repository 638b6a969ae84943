#pragma once

#include "options.h"

namespace gpssim {

// Sets everything up from `options`, prints the device path as the first line on standard
// output, runs until the end and prints what was sent on standard error. Throws SimError.
void runSimulator(const Options &options);

} // namespace gpssim
