#pragma once
// Sentences for the tests, written as a receiver would: the body given, the checksum computed.

#include "nmea/sentenceroom.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace kx4::nmea::test {

// Two upper-case hex digits: the XOR of the body's bytes.
inline std::string Checksum(std::string_view body)
{
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return digits;
}

// start + body + '*' + checksum, without a line end.
inline std::string Checked(std::string_view body, char start = '$')
{
    return start + std::string(body) + "*" + Checksum(body);
}

// A good sentence on a line of its own, CR LF.
inline std::string Good(std::string_view body, char start = '$')
{
    return Checked(body, start) + "\r\n";
}

// The same with its checksum's last digit changed.
inline std::string Bad(std::string_view body)
{
    std::string line = Checked(body);
    line.back() = line.back() == '0' ? '1' : '0';
    return line + "\r\n";
}

inline Summary FiguresOf(std::string_view bytes)
{
    SentenceRoom room;
    room.Feed(bytes);
    return room.Figures("test", std::nullopt);
}

} // namespace kx4::nmea::test
