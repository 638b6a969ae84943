#pragma once
// A progress line for a long read on a terminal: "Reading: 52.4 of 1073.7 MB (4 %)", written
// over itself with a carriage return. Nothing is shown for a read that ends within a second,
// the line is rewritten at most four times a second, and Finish() blanks it so the terminal is
// as it was. Whether to show one at all (standard error a terminal) is the caller's choice.

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kx4 {

class ProgressLine final {
public:
    using Clock = std::function<std::int64_t()>;           // monotonic milliseconds
    using Output = std::function<void(std::string_view)>; // where the line goes

    // `total` the bytes to read, unknown for a stream; the time starts now.
    ProgressLine(std::optional<std::int64_t> total, Clock clock, Output output);
    Q_DISABLE_COPY_MOVE(ProgressLine)

    // `done` bytes have been read.
    void Update(std::int64_t done);
    // The read is over: a line that was shown is blanked.
    void Finish();

    // What the line says for `done` bytes of `total`.
    static std::string Text(std::int64_t done, std::optional<std::int64_t> total);

private:
    std::optional<std::int64_t> total_;
    Clock clock_;
    Output output_;
    std::int64_t startMs_;
    std::optional<std::int64_t> shownMs_;
    std::size_t shownLength_ = 0;
};

// A clock for ProgressLine: the monotonic clock's milliseconds.
std::int64_t MonotonicMs();

} // namespace kx4
