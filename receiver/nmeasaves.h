#pragma once
// Whether a save command in the runs mode came from a standard NMEA receiver rather than from
// the program's own device. A standard sentence ends in '*' and two hex digits of checksum, so
// three sentences in a row make a run of three stars that a line feed ends: a CSV save. The line
// that ended such a command is gathered without its marker: '$', the sentence, the two digits,
// the CR.

#include <string_view>

namespace kx4 {

constexpr bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// `line` as the interpreter gathered it when a CSV save command ended it.
constexpr bool EndsLikeAChecksummedSentence(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line.size() >= 4 && line.front() == '$' && IsHexDigit(line[line.size() - 1])
           && IsHexDigit(line[line.size() - 2]);
}

} // namespace kx4
