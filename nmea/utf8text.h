#pragma once
// Text that must be UTF-8 whatever bytes it came from: a file name is bytes, and a name that
// is not UTF-8 is still a valid name.

#include <string>
#include <string_view>

namespace kx4::nmea {

// `bytes` with every byte that is not part of a valid UTF-8 sequence (a stray continuation
// byte, a cut sequence, an overlong form, an encoded surrogate) replaced by U+FFFD; valid
// UTF-8 comes back unchanged.
std::string ValidUtf8(std::string_view bytes);

} // namespace kx4::nmea
