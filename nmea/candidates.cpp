/*
 * Finds sentence starts in a line and judges each candidate in one pass. The pass checks that
 * every byte after the start is printable, takes the XOR of the bytes between the start byte and
 * the last '*', and compares it with the two hex digits after that star.
 */
#include "nmea/candidates.h"

#include <cstring>

namespace kx4::nmea {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsLowerHexLetter(char c)
{
    return c >= 'a' && c <= 'f';
}

} // namespace

std::size_t NextSentenceStart(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i)
        if (IsSentenceStart(text, i))
            return i;
    return text.size();
}

Judgement Judge(std::string_view candidate, bool cut)
{
    // One pass: printable bytes only, the running XOR, and the XOR up to the last '*'.
    unsigned char sum = 0;
    // Holds the XOR of the bytes before the last '*', the start byte excluded. For "$A*41" it is
    // 0x41, which matches the digits, so the verdict is Good.
    unsigned char sumAtStar = 0;
    std::size_t star = 0;
    bool printable = true;
    for (std::size_t i = 1; i < candidate.size(); ++i) {
        const auto byte = static_cast<unsigned char>(candidate[i]);
        printable = printable && byte >= 0x20 && byte <= 0x7E;
        if (byte == '*') {
            star = i;
            sumAtStar = sum;
        }
        sum ^= byte;
    }
    Judgement judgement;
    if (!printable)
        return judgement;
    if (star == 0) {
        // Without a '*', a candidate cut short by another start is Malformed, and one that runs to
        // the text's end is Missing.
        judgement.verdict = cut ? Verdict::Malformed : Verdict::Missing;
        return judgement;
    }
    // Exactly two characters must follow the star; otherwise the candidate stays Malformed.
    if (candidate.size() - star != 3)
        return judgement;
    const int high = HexValue(candidate[star + 1]);
    const int low = HexValue(candidate[star + 2]);
    if (high < 0 || low < 0)
        return judgement;
    judgement.verdict = (high * 16 + low) == sumAtStar ? Verdict::Good : Verdict::Bad;
    judgement.lowercaseHex =
        IsLowerHexLetter(candidate[star + 1]) || IsLowerHexLetter(candidate[star + 2]);
    judgement.star = star;
    return judgement;
}

std::string_view Address(std::string_view candidate)
{
    std::size_t end = 1;
    while (end < candidate.size() && candidate[end] != ',' && candidate[end] != '*')
        ++end;
    return candidate.substr(1, end - 1);
}

} // namespace kx4::nmea
