/*
 * Builds JSON text pieces as strings. The scalar formatters each return a complete JSON value, and
 * JsonObject appends already-formatted values under quoted keys in call order, adding the closing
 * brace only when Text is read.
 */
#include "nmea/jsontext.h"

#include "nmea/utf8text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kx4::nmea {

namespace {

void appendEscaped(std::string &out, char c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    // Bytes from 0x80 up pass through unchanged, because ValidUtf8 has already made their
    // sequences valid.
    if (static_cast<unsigned char>(c) >= 0x20) {
        out += c;
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[(c >> 4) & 0x0F];
    out += kHex[c & 0x0F];
}

} // namespace

std::string JsonString(std::string_view bytes)
{
    // The text is validated first, so the escaping loop only has to deal with quotes, backslashes
    // and bytes below 0x20.
    const std::string text = ValidUtf8(bytes);
    std::string out;
    // The two extra bytes are for the quotes; escapes can still make the string grow.
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text)
        appendEscaped(out, c);
    out += '"';
    return out;
}

std::string JsonStringOrNull(const std::optional<std::string> &bytes)
{
    return bytes ? JsonString(*bytes) : "null";
}

std::string JsonFloat(double value)
{
    if (!std::isfinite(value))
        return "null";
    std::array<char, 32> digits{};
    // Without a format argument, to_chars gives the shortest text that reads back as the same
    // double, and 32 chars is enough for any double.
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    std::string text(digits.data(), end);
    // For example, 3.0 prints as "3" and becomes "3.0", while "1e+20" already contains an 'e' and
    // is left as it is.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string JsonFloat(std::optional<double> value)
{
    return value ? JsonFloat(*value) : "null";
}

std::string JsonInt(std::int64_t value)
{
    return std::to_string(value);
}

std::string JsonInt(std::optional<std::int64_t> value)
{
    return value ? JsonInt(*value) : "null";
}

std::string JsonBool(bool value)
{
    return value ? "true" : "false";
}

std::string JsonList(const std::vector<std::string> &values)
{
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? "" : ", ") + values[i];
    return text + ']';
}

JsonObject &JsonObject::Add(std::string_view key, const std::string &value)
{
    // A length above 1 means a member already follows the opening brace, so a separator is needed.
    if (text_.size() > 1)
        text_ += ", ";
    text_ += JsonString(key);
    text_ += ": ";
    text_ += value;
    return *this;
}

} // namespace kx4::nmea
