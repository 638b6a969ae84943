/*
 * Recognises the stamp at the start of a line by matching fixed byte patterns, checking only its
 * form.
 */
#include "nmea/stamp.h"

namespace kx4::nmea {

namespace {

// D stands for a digit; every other byte must be itself.
bool Matches(std::string_view text, std::string_view pattern)
{
    // Text shorter than the pattern cannot match, so no byte past its end is read.
    if (text.size() < pattern.size())
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = text[i];
        if (pattern[i] == 'D' ? (c < '0' || c > '9') : c != pattern[i])
            return false;
    }
    return true;
}

} // namespace

std::size_t StampLength(std::string_view text)
{
    // 23 bytes: with "Z " the stamp is 25 bytes, and with "+01:00 " it is 30.
    static constexpr std::string_view kDateTime = "DDDD-DD-DDTDD:DD:DD.DDD";
    if (!Matches(text, kDateTime))
        return 0;
    const std::string_view rest = text.substr(kDateTime.size());
    if (Matches(rest, "Z "))
        return kDateTime.size() + 2;
    if (Matches(rest, "+DD:DD ") || Matches(rest, "-DD:DD "))
        return kDateTime.size() + 7;
    // A date and time with no zone, or with no space after it, is no stamp, so the line is judged
    // whole.
    return 0;
}

} // namespace kx4::nmea
