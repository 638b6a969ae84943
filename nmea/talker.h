#pragma once
// The talker of a navigation sentence (two upper-case letters) as an index 0…675, so that
// per-talker state lives in fixed arrays.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx4::nmea {

using TalkerIndex = std::uint16_t;
inline constexpr std::size_t kTalkerCount = 26 * 26;

inline TalkerIndex TalkerOf(std::string_view address)
{
    return static_cast<TalkerIndex>((address[0] - 'A') * 26 + (address[1] - 'A'));
}

struct TalkerName {
    char letters[2];
    std::string_view View() const { return {letters, 2}; }
};

inline TalkerName NameOf(TalkerIndex talker)
{
    return {{static_cast<char>('A' + talker / 26), static_cast<char>('A' + talker % 26)}};
}

} // namespace kx4::nmea
