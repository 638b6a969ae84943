#pragma once
// The fields of a navigation sentence as views into its body, split once into a fixed array:
// no allocation per sentence or per field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx4::nmea {

class Fields final {
public:
    // Room for the commas of the longest line the room keeps (linesplitter.h).
    static constexpr std::size_t kMaxFields = 4100;

    // body: the bytes after the start byte, before the checksum's '*'. Field 0 is the address.
    explicit Fields(std::string_view body);

    // The fields after the address.
    std::size_t Count() const { return count_; }
    // Field i (1 = the first after the address); empty when there is no such field.
    std::string_view operator[](std::size_t i) const
    {
        if (i > count_)
            return {};
        return body_.substr(starts_[i], starts_[i + 1] - starts_[i] - 1);
    }
    // The body from the start of field i to its end (commas included).
    std::string_view From(std::size_t i) const
    {
        return i > count_ ? std::string_view{} : body_.substr(starts_[i]);
    }

private:
    std::string_view body_;
    std::size_t count_ = 0;
    std::array<std::uint32_t, kMaxFields + 2> starts_; // left unset past count_ + 1
};

} // namespace kx4::nmea
