/*
 * Draws a progress line that overwrites itself. Update checks the clock against the start and the
 * last drawing, then writes a carriage return and the text, padded to the previous line's length.
 * Finish blanks a drawn line. Text builds the wording alone, with no clock.
 */
#include "platform/progressline.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>

namespace kx4 {

namespace {

constexpr std::int64_t kQuietMs = 1000;   // a read this short shows nothing
constexpr std::int64_t kIntervalMs = 250; // between two pictures of the line

std::string megabytes(std::int64_t bytes)
{
    std::array<char, 32> text{};
    // One decimal of megabytes in powers of ten: 52,400,000 bytes gives "52.4".
    const auto end = std::to_chars(text.data(), text.data() + text.size(), double(bytes) / 1e6,
                                   std::chars_format::fixed, 1)
                         .ptr;
    return std::string(text.data(), end);
}

} // namespace

ProgressLine::ProgressLine(std::optional<std::int64_t> total, Clock clock, Output output)
    : total_(total), clock_(std::move(clock)), output_(std::move(output)), startMs_(clock_())
{
}

std::string ProgressLine::Text(std::int64_t done, std::optional<std::int64_t> total)
{
    if (!total)
        return "Reading: " + megabytes(done) + " MB";
    // Rounded down and capped at 100 for a read that outgrows its total; a zero total reads as
    // done. Example: 52,400,000 × 100 / 1,073,700,000 gives 4.
    const std::int64_t percent = *total > 0 ? std::min<std::int64_t>(100, done * 100 / *total) : 100;
    return "Reading: " + megabytes(done) + " of " + megabytes(*total) + " MB (" + std::to_string(percent)
           + " %)";
}

void ProgressLine::Update(std::int64_t done)
{
    const std::int64_t now = clock_();
    if (now - startMs_ < kQuietMs || (shownMs_ && now - *shownMs_ < kIntervalMs))
        return;
    std::string text = Text(done, total_);
    const std::size_t length = text.size();
    text.resize(std::max(length, shownLength_), ' '); // over a longer line before
    output_("\r" + text);
    shownMs_ = now;
    shownLength_ = length;
}

void ProgressLine::Finish()
{
    if (!shownMs_)
        return;
    output_("\r" + std::string(shownLength_, ' ') + "\r");
    shownMs_.reset();
    shownLength_ = 0;
}

std::int64_t MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace kx4
