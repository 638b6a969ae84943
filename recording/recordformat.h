#pragma once
// How a recording writes what the port delivered:
//   raw      the bytes exactly as received, nothing added: the file plays back byte for byte
//   stamped  one line per received line, its arrival time first (ISO 8601 with milliseconds
//            and the UTC offset, then a space), then the line's bytes as received
// The names are those of the command line.

#include <optional>
#include <string_view>

namespace kx4 {

enum class RecordFormat { Raw, Stamped };

inline constexpr RecordFormat kRecordFormats[] = {RecordFormat::Raw, RecordFormat::Stamped};

constexpr std::string_view RecordFormatName(RecordFormat format)
{
    return format == RecordFormat::Stamped ? "stamped" : "raw";
}

// The format of that name, or nothing for a name that is neither "raw" nor "stamped".
constexpr std::optional<RecordFormat> ParseRecordFormat(std::string_view name)
{
    for (RecordFormat format : kRecordFormats)
        if (RecordFormatName(format) == name)
            return format;
    return std::nullopt;
}

} // namespace kx4
