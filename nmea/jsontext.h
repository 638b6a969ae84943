#pragma once
// The pieces of JSON text the summary is written in: values as JSON, and an object that keeps
// its keys in the order they are added.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx4::nmea {

// A quoted JSON string of `bytes`: quote, backslash and control bytes escaped, and bytes that
// are not UTF-8 as U+FFFD, so the result is always valid UTF-8.
std::string JsonString(std::string_view bytes);
std::string JsonStringOrNull(const std::optional<std::string> &bytes); // null when unknown

// The shortest digits that read back as the same double, with ".0" when they would read as
// an integer, so that a float stays a float for typed readers; null when not finite.
std::string JsonFloat(double value);
std::string JsonFloat(std::optional<double> value);

std::string JsonInt(std::int64_t value);
std::string JsonInt(std::optional<std::int64_t> value);
std::string JsonBool(bool value);

// "[a, b]" of values already in JSON.
std::string JsonList(const std::vector<std::string> &values);

// An object written as its members are added, in that order.
class JsonObject final {
public:
    // `value` is JSON already (from the functions above, or another object's Text()).
    JsonObject &Add(std::string_view key, const std::string &value);
    std::string Text() const { return text_ + '}'; }

private:
    std::string text_ = "{";
};

} // namespace kx4::nmea
