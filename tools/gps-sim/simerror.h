#pragma once
// A failure at run time (exit code 1): a file that cannot be read, a pseudo-terminal that
// cannot be had, a link path that is taken.

#include <stdexcept>
#include <string>

namespace gpssim {

class SimError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<what>: <strerror(errno)>", read from errno at the time of the call.
SimError systemError(const std::string &what);

} // namespace gpssim
