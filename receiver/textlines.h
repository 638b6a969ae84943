#pragma once
// The text view seen as a list of lines: what the interpreter, the report save and the
// exception log need of it. Its content as bytes is every line followed by CR LF.

#include <QtGlobal>

#include <limits>
#include <string_view>

class QIODevice;

namespace kx4 {

// Where a line comes from: the device's lines carry their arrival, the program's own lines
// (confirmations, log entries) do not.
enum class LineSource { Device, Program };

// A line's arrival when it has none: the program's own lines, and device lines added with
// no batch behind them.
inline constexpr qint64 kNoArrival = std::numeric_limits<qint64>::min();

class TextLines {
public:
    virtual ~TextLines() = default;
    // Appends one line at the end. Throws EOutOfResources ("RichEdit line insertion error")
    // when the view cannot take the whole line, the first time after a clear; later refusals
    // are silent (receiver/viewcapacity.h). The view is then unchanged. `arrivalMs` is when
    // the batch holding the line's line feed was read (ms since the epoch), kNoArrival if none.
    virtual void Add(std::string_view line, LineSource source = LineSource::Device,
                     qint64 arrivalMs = kNoArrival) = 0;
    // Appends one line of a log entry: within the log reserve above the capacity, dropped
    // beyond it; never throws for a full view.
    virtual void AddEntry(std::string_view line) = 0;
    virtual void Clear() = 0;
    // Writes every line, each followed by CR LF, to `out`. Throws EWriteError
    // ("Failed to Save Stream") when `out` does not take every byte.
    virtual void SaveToStream(QIODevice &out) const = 0;
    // How many bytes SaveToStream writes.
    virtual qint64 ByteSize() const = 0;
};

} // namespace kx4
