#pragma once
// A line's text cut into sentence candidates, and each candidate's one judgement.

#include <cstddef>
#include <string_view>

namespace kx4::nmea {

enum class Verdict : unsigned char { Good, Bad, Malformed, Missing };

struct Judgement {
    Verdict verdict = Verdict::Malformed;
    bool lowercaseHex = false; // a good or bad checksum written with a letter a-f
    std::size_t star = 0;      // the last '*', for good and bad ones
};

// A '$' or '!' at i followed by an upper-case letter.
inline bool IsSentenceStart(std::string_view text, std::size_t i)
{
    return (text[i] == '$' || text[i] == '!') && i + 1 < text.size() && text[i + 1] >= 'A' &&
           text[i + 1] <= 'Z';
}

// The first sentence start at or after from, or the text's size.
std::size_t NextSentenceStart(std::string_view text, std::size_t from);

// candidate: from its start byte to the next start or the text's end; cut: another start
// follows it in the same text.
Judgement Judge(std::string_view candidate, bool cut);

// The bytes after the start byte up to the first ',' or '*' or the end.
std::string_view Address(std::string_view candidate);

} // namespace kx4::nmea
