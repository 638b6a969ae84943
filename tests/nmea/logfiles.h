#pragma once
// The developers' logs, read whole (they are small); absent when the folder is.

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kx4::nmea::test {

inline std::optional<std::string> ReadLog(const std::string &name)
{
#ifdef KX4_NMEA_DIR
    std::ifstream in(std::string(KX4_NMEA_DIR) + "/" + name, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
#else
    (void)name;
    return std::nullopt;
#endif
}

} // namespace kx4::nmea::test
