#include "nmea/fields.h"

#include <cstring>

namespace kx4::nmea {

Fields::Fields(std::string_view body) : body_(body)
{
    starts_[0] = 0;
    std::size_t from = 0;
    while (count_ < kMaxFields) {
        const void *comma = std::memchr(body.data() + from, ',', body.size() - from);
        if (comma == nullptr)
            break;
        from = static_cast<std::size_t>(static_cast<const char *>(comma) - body.data()) + 1;
        starts_[++count_] = static_cast<std::uint32_t>(from);
    }
    // A sentinel one past the end, as if the body ended in a comma.
    starts_[count_ + 1] = static_cast<std::uint32_t>(body.size() + 1);
}

} // namespace kx4::nmea
