#include "simerror.h"

#include <cerrno>
#include <cstring>

namespace gpssim {

SimError systemError(const std::string &what)
{
    return SimError(what + ": " + std::strerror(errno));
}

} // namespace gpssim
